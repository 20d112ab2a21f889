// Fractional-octave smoothing of a measurement: every point becomes the power average of the points
// within half the fraction of an octave on either side of it. Phase is kept as it was.

#pragma once

#include "measure/Measurement.h"

namespace sonexa::measure {

// fractionOfOctave: 0 none, 48, 24, 12, 6, 3 (any positive N smooths over 1/N octave).
Measurement Smooth(const Measurement& m, int fractionOfOctave);

// The offset that brings a measurement's level in [lowHz, highHz] to 0 dB: minus the power average of
// its points there (of the level interpolated at the band's middle when no point lies inside). 0 for an
// empty measurement.
double AlignmentOffset(const Measurement& m, double lowHz, double highHz);

}  // namespace sonexa::measure
