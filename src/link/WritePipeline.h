// The write path of every parameter change: store in both images, send or queue, supervise the line.
#pragma once

#include <string_view>

#include "link/PendingWriteQueue.h"
#include "model/ParameterModel.h"

namespace sonexa::link {

class LinkController;

// Ticks of the hold timer (20 ms) that make one second.
inline constexpr int kHoldTicksPerSecond = 50;
// Seconds a preset command may wait for its acknowledgement before the link counts as lost.
inline constexpr int kPresetCommandSeconds = 50;
// Quiet seconds while online after which the link counts as lost.
inline constexpr int kOnlineSilentSeconds = 4;

// A preset command sent and waiting for the processor's acknowledgement.
enum class PresetCommand {
  None,
  Load,  // its acknowledgement starts a fresh download of the whole memory
  Save,  // its acknowledgement brings the link back online with the saved message
};

// Every parameter change goes through here: it is stored in both images and, while the link is up,
// sent to the processor at once or queued until the processor acknowledges the previous message.
// The hold-timer tick releases queued writes, repeats unanswered ones, sends a keep-alive after a
// second of quiet, completes preset commands and declares the link lost when the processor is silent.
class WritePipeline {
 public:
  WritePipeline(LinkController& link, ParameterModel& model);

  // Stores the value at the page address (and its device address) through the model, which announces
  // the change, and sends or queues it. A change stored while the link is down is marked unsent in
  // the model, so that the processor's return can ask which side wins.
  void SetParameter(ParamAddress pageAddress, int value);
  // SetParameter, then the line counts as busy: the writes that follow wait in the queue and leave
  // one per acknowledgement.
  void SetParameterPaced(ParamAddress pageAddress, int value);
  // Sends a preset save (number 0..21, name cut or padded to 20 characters) straight to the port and
  // waits for the processor's acknowledgement of that frame; then the link is online again and the
  // saved message shows.
  void SendPresetSave(int number, std::string_view name);
  // Handler of the 20 ms hold timer.
  void HoldTick();

  // Queue access.
  void EmptyQueue() { queue_.EmptyQueue(); }
  const PendingWriteQueue& Queue() const { return queue_; }
  PendingWriteQueue& Queue() { return queue_; }

  // While set, SetParameter stores without sending or queueing (programmatic control moves).
  bool SuppressSend() const { return suppressSend_; }
  void SetSuppressSend(bool suppress) { suppressSend_ = suppress; }

  PresetCommand PendingCommand() const { return pendingCommand_; }
  int HoldTicks() const { return holdTicks_; }
  int RetryCount() const { return retryCount_; }
  int LastSentIndex() const { return lastSentIndex_; }

 private:
  void SendQueued(int position);

  LinkController& link_;
  ParameterModel& model_;
  PendingWriteQueue queue_;
  int lastSentIndex_ = 0;
  PresetCommand pendingCommand_ = PresetCommand::None;
  int holdTicks_ = 0;
  int retryCount_ = 0;
  bool suppressSend_ = false;
};

// Suppresses sending for its lifetime and puts the previous setting back (programmatic control moves,
// page refreshes; they may nest).
class SuppressSendScope {
 public:
  explicit SuppressSendScope(WritePipeline& pipeline)
      : pipeline_(pipeline), previous_(pipeline.SuppressSend()) {
    pipeline_.SetSuppressSend(true);
  }
  ~SuppressSendScope() { pipeline_.SetSuppressSend(previous_); }
  SuppressSendScope(const SuppressSendScope&) = delete;
  SuppressSendScope& operator=(const SuppressSendScope&) = delete;

 private:
  WritePipeline& pipeline_;
  bool previous_;
};

}  // namespace sonexa::link
