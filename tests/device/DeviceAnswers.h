// Splits what the simulated processor sends into acknowledgements and data frames, strictly: any
// byte that is not part of a well-formed message fails the split.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "link/FrameCodec.h"

namespace sonexa::device::test {

struct DeviceFrame {
  int block = 0;
  int index = 0;
  std::vector<std::uint8_t> payload;
  bool checksumOk = false;

  // Words of a block data frame, low byte first.
  std::vector<int> words() const {
    std::vector<int> w;
    for (std::size_t i = 0; i + 1 < payload.size(); i += 2) w.push_back(payload[i] | (payload[i + 1] << 8));
    return w;
  }
  std::string text() const { return std::string(payload.begin(), payload.end()); }
};

struct DeviceAnswers {
  int acks = 0;
  std::vector<DeviceFrame> frames;
  bool wellFormed = true;
  // Order of messages: 'A' for an acknowledgement, 'F' for a data frame.
  std::string order;
};

inline DeviceAnswers SplitAnswers(std::span<const std::uint8_t> bytes) {
  DeviceAnswers a;
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (bytes[i] == kShortMark && i + 1 < bytes.size() &&
        (bytes[i + 1] == kShortAckBB || bytes[i + 1] == kShortAckAA)) {
      ++a.acks;
      a.order += 'A';
      i += 2;
      continue;
    }
    if (bytes[i] != kFrameMark || i + 3 >= bytes.size() || bytes[i + 1] != kFrameMark2 || bytes[i + 2] < 4 ||
        (bytes[i + 3] != CmdWrite && bytes[i + 3] != CmdRead) || i + bytes[i + 2] + 3 > bytes.size()) {
      a.wellFormed = false;
      return a;
    }
    const std::size_t n = bytes[i + 2] + 3u;
    const auto frame = bytes.subspan(i, n);
    DeviceFrame f;
    f.block = frame[4];
    f.index = frame[5];
    f.payload.assign(frame.begin() + 6, frame.end() - 1);
    f.checksumOk = FrameChecksum(frame) == frame.back();
    a.frames.push_back(f);
    a.order += 'F';
    i += n;
  }
  return a;
}

inline std::vector<std::uint8_t> Concat(std::initializer_list<Bytes> parts) {
  std::vector<std::uint8_t> all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

}  // namespace sonexa::device::test
