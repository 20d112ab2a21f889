// The flat EQ every band starts from and the reset that writes it into both images.
// The reset only fills the images; sending the values to the processor is up to the caller.
#pragma once

#include <array>
#include <vector>

#include "model/ParameterImage.h"
#include "model/ParameterModel.h"

namespace sonexa {

// The flat EQ every band starts from: peaking, 0.0 dB, peaking Q 1.00, shelf Q 0.71, and a frequency
// spread over the band's page.
inline constexpr int kDefaultBandType = 1;
inline constexpr int kDefaultBandGain = 120;
inline constexpr int kDefaultPeakQ = 16;
inline constexpr int kDefaultShelfQ = 10;

// Default frequency (FrequencyTable index) of band `band` of a block of class `blockClass` (0..4 and 8),
// or -1 when the class has no such band.
int DefaultBandFrequency(int blockClass, int band);

// Default value of field `field` (type, frequency, gain, peaking Q, shelf Q) of band `band` of `block`.
int DefaultBandField(int block, int band, int field);

// Writes the default band values of every EQ of blocks 0..27 into both images without sending anything:
// the view image at each band address, the device image at its bank-transformed address, and the music
// right-channel EQ (block 0, indexes 85..159) in the device image as well.
void ResetAllEqImages(ParameterImage& image, const SelectionState& selection);

// The device words of an EQ reset of device block `block` (0..27; nothing for others), in band and field
// order, at the addresses the selection gives them (the music EQ's right bank while it is selected).
std::vector<WordValue> EqResetWords(int block, const SelectionState& selection);
// The device words of every EQ of blocks 0..27 at its defaults, the music right-channel EQ included: the
// flat EQ the images start from.
std::vector<WordValue> AllEqDefaultWords();

}  // namespace sonexa
