// Cell access of both images and the page-to-device address transforms; see ParameterImage.h.
// The same page address reaches a different device cell after a tab, output mode or link change.

#include "model/ParameterImage.h"

namespace sonexa {

int32_t ParameterImage::device(int block, int index) const {
  return Contains(block, index) ? device_[static_cast<std::size_t>(block)][static_cast<std::size_t>(index)]
                                : 0;
}

bool ParameterImage::setDevice(int block, int index, int32_t value) {
  if (!Contains(block, index)) return false;
  device_[static_cast<std::size_t>(block)][static_cast<std::size_t>(index)] = value;
  return true;
}

int32_t ParameterImage::view(int block, int index) const {
  return Contains(block, index) ? view_[static_cast<std::size_t>(block)][static_cast<std::size_t>(index)] : 0;
}

bool ParameterImage::setView(int block, int index, int32_t value) {
  if (!Contains(block, index)) return false;
  view_[static_cast<std::size_t>(block)][static_cast<std::size_t>(index)] = value;
  return true;
}

void ParameterImage::Clear() {
  device_ = Rows{};
  view_ = Rows{};
}

ParamAddress ChannelTransform(ParamAddress a, const SelectionState& s) {
  int block = AddressBlock(a);
  const int index = AddressIndex(a);

  if (block == 2 || block == 3) {
    // Index 13 of a microphone page stays in the block the control names.
    if (index != 13) block = s.CurrentMicBlock;
  } else if (block == 4 || block == 24) {
    // The reverb shares the effect tabs but has its own page: echo controls stay put while it is shown.
    if (s.CurrentEffectBlock != 5) block = s.CurrentEffectBlock;
  } else if (block >= 6 && block <= 23) {
    // Left block of the output shown in the current mode (main and surround have a right block too).
    int left = s.CurrentOutputBlock;
    if (s.CurrentOutputBlock >= 6 && s.CurrentOutputBlock <= 11) {
      left = 6 + s.OutputMode;
    } else if (s.CurrentOutputBlock >= 12 && s.CurrentOutputBlock <= 17) {
      left = 12 + s.OutputMode;
    }
    if (index >= 12 && index <= 15) {
      block = left;
    } else if (index == 10 || index == 11) {
      // Mute and delay: right-channel controls carry blocks 9 or 15 and reach the right block of the mode.
      if (block >= 7 && block <= 8) {
        block = 6 + s.OutputMode;
      } else if (block >= 9 && block <= 11) {
        block = 9 + s.OutputMode;
      } else if (block >= 12 && block <= 14) {
        block = 12 + s.OutputMode;
      } else if (block >= 15 && block <= 17) {
        block = 15 + s.OutputMode;
      } else {
        block = left;
      }
    } else {
      block = s.CurrentOutputBlock;
    }
  } else if (block >= 25 && block <= 27) {
    block = s.CurrentHiddenBlock;
  }
  return MakeAddress(block, index);
}

int BankTransform(int block, int index, const SelectionState& s) {
  if (block == 0 && s.MusicLink > 1 && index >= 10 && index <= 84) return index + 75;
  return index;
}

int EqChannelBlock(int pageBlock, const SelectionState& s) {
  switch (pageBlock) {
    case 2:
      return s.CurrentMicBlock;
    case 4:
      return s.CurrentEffectBlock;
    case 6:
      return s.CurrentOutputBlock;
    case 25:
      return s.CurrentHiddenBlock;
    default:
      return pageBlock;
  }
}

ParamAddress DeviceAddress(ParamAddress a, const SelectionState& s) {
  const ParamAddress channel = ChannelTransform(a, s);
  const int block = AddressBlock(channel);
  return MakeAddress(block, BankTransform(block, AddressIndex(a), s));
}

void StoreParameter(ParameterImage& image, const SelectionState& s, ParamAddress a, int32_t value) {
  image.setViewAt(a, value);
  image.setDeviceAt(DeviceAddress(a, s), value);
}

int BlockClass(ParamAddress a) {
  const int block = AddressBlock(a);
  if (block < 0) return 3;
  if (block == 0) return 0;
  if (block == 1) return 8;
  if (block == 2 || block == 3) return 1;
  if (block == 4 || block == 5 || block == 24) return 2;
  if (block >= 6 && block <= 23) return 3;
  return 4;  // 25 and above
}

EqBand ViewEqBand(const ParameterImage& image, int block, int band) {
  EqBand result;
  if (block < 0 || block >= kBlockCount || band < 0 ||
      band >= EqBandCountTable[static_cast<std::size_t>(block)]) {
    return result;
  }
  const int base = EqBaseTable[static_cast<std::size_t>(block)];
  auto cell = [&](int field) { return image.view(block, EqBandAddress(base, band, field)); };
  result.type = cell(kEqType);
  result.frequency = cell(kEqFrequency);
  result.gain = cell(kEqGain);
  result.peakQ = cell(kEqPeakQ);
  result.shelfQ = cell(kEqShelfQ);
  return result;
}

}  // namespace sonexa
