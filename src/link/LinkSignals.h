// The flags by which the receive side tells the link controller and the write pipeline that the processor
// answered. The receive side only sets them; the readers reset them.
#pragma once

#include <array>
#include <bitset>

#include "model/ParameterImage.h"

namespace sonexa {

// Signals by which the receive side tells the link controller and the write pipeline that the processor
// answered. The receive side sets them; the link controller and write pipeline read and reset them.
struct LinkSignals {
  // 1 once a ShortFrame arrived; the port search watches it and sets it back to 0.
  int DeviceAnswered = 0;
  // Set by every ShortFrame: the line is free for the next write.
  bool AckReceived = false;
  // 1 after a ShortFrame, 2 after a complete DataFrame with a good checksum; the sequencer uses 0 and
  // 3..5 of its own.
  int SyncSignal = 0;
  // Words of each data block that arrived in frames with a good checksum. The sequencer clears a block's
  // words when it asks for the block and moves on only once all of them are here, so a block whose answer
  // lost a frame is asked for again.
  std::array<std::bitset<kRowCells>, kDataBlockCount> BlockWords{};
  // Running counts of the acknowledgements and of the DataFrames with a good checksum received; the
  // sequencer's answer pacing compares them with their values when a step went out.
  int AcksReceived = 0;
  int DataFramesReceived = 0;
};

}  // namespace sonexa
