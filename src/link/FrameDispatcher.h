// The dispatcher: where each complete data frame from the processor lands (device image, preset names,
// passwords, device identity). A frame whose checksum does not match is logged and dropped, never applied.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "link/DiagnosticLog.h"
#include "model/DeviceStores.h"
#include "model/ParameterModel.h"

namespace sonexa {

// Applies complete DataFrames from the processor: block data goes into the device image, preset names and
// passwords into the DeviceStores, the device identity to its sink. A checksum mismatch is reported in the
// diagnostic log (three lines) and the frame is dropped: its bytes are no longer what the processor sent,
// and the download asks for them again. Nothing outside the image's 31 x 165 rows is ever written: frames
// for blocks above 30 are dropped, words past index 164 are cut. The words of a frame are stored through
// the model as one group (cause Receive); it never sends anything.
class FrameDispatcher {
 public:
  // What became of one frame.
  struct Outcome {
    bool taken = false;  // the checksum matched and the frame was applied (or had nothing to apply)
    int block = -1;      // block data: the block 0..29 whose words were stored; otherwise -1
    int firstIndex = 0;  // block data: index of the first word stored
    int words = 0;       // block data: number of words stored
  };

  // Reads the link controller's NameCounter (number of the next name request) to place a preset name.
  using NameCounterSource = std::function<int()>;

  explicit FrameDispatcher(ParameterModel& model);

  // Where the number of the next name request comes from; without one, names are dropped.
  void setNameCounterSource(NameCounterSource source) { nameCounter_ = std::move(source); }
  // Same, reading an int the link controller owns (it must outlive the dispatcher).
  void setNameCounter(const int* counter);
  // Diagnostic log for checksum reports and dropped data; may be null.
  void setDiagnosticLog(DiagnosticLog* log) { log_ = log; }
  // Sink of the device identity; may be null.
  void setDeviceIdentitySink(DeviceIdentitySink* sink) { identity_ = sink; }

  // Applies one complete DataFrame, first mark to checksum. Frames shorter than 7 bytes and frames with a
  // wrong checksum are not taken.
  Outcome DispatchFrame(std::span<const uint8_t> frame);

 private:
  void log(const std::string& line);

  ParameterModel& model_;
  DeviceStores& stores_;
  NameCounterSource nameCounter_;
  DiagnosticLog* log_ = nullptr;
  DeviceIdentitySink* identity_ = nullptr;
};

}  // namespace sonexa
