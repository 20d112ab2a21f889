// Sending or queueing each parameter write and the hold-timer supervision of the line; see WritePipeline.h.
// A write leaves at once only while the line is free (acknowledged and nothing queued); otherwise it waits.

#include "link/WritePipeline.h"

#include "link/FrameCodec.h"
#include "link/LinkController.h"

namespace sonexa::link {

WritePipeline::WritePipeline(LinkController& link, ParameterModel& model) : link_(link), model_(model) {}

void WritePipeline::SetParameter(ParamAddress pageAddress, int value) {
  model_.Store(pageAddress, value);
  const ParamAddress device = DeviceAddress(pageAddress, model_.selection());
  if (suppressSend_) return;
  if (!link_.Online()) {
    // The value waits in the image for the processor's return. An image that never came from a
    // processor (nothing downloaded yet) holds nothing worth writing back.
    if (model_.stores().Downloaded) model_.SetUnsentChanges(true);
    return;
  }

  holdTicks_ = 0;
  LinkSignals& sig = link_.linkSignals();
  if (sig.AckReceived && queue_.Empty()) {
    // The line is free: this write leaves at once.
    sig.SyncSignal = 0;
    if (device == PresetRegister) {
      // Loading a preset changes the processor's whole memory; its acknowledgement starts a
      // fresh download.
      link_.ShowLinkStatus(LinkStatus::Loading);
      link_.SetLinkState(0);
      retryCount_ = 0;
      pendingCommand_ = PresetCommand::Load;
    } else {
      pendingCommand_ = PresetCommand::None;
    }
    queue_.Restart();
    queue_.QueuePush(device, value);
    lastSentIndex_ = queue_.QueuePop();
    link_.Send(EncodeWordWrite(device, value));
    if (pendingCommand_ != PresetCommand::None) sig.AckReceived = false;
  } else {
    queue_.QueuePush(device, value);
  }
}

void WritePipeline::SetParameterPaced(ParamAddress pageAddress, int value) {
  SetParameter(pageAddress, value);
  link_.linkSignals().AckReceived = false;
}

void WritePipeline::SendPresetSave(int number, std::string_view name) {
  link_.Send(EncodePresetSave(number, name));
  // The save completes with the processor's acknowledgement of this frame, not with an earlier one.
  link_.linkSignals().AckReceived = false;
  pendingCommand_ = PresetCommand::Save;
  link_.ShowLinkStatus(LinkStatus::Saving);
  link_.SetLinkState(0);
  retryCount_ = 0;
}

void WritePipeline::SendQueued(int position) {
  link_.Send(EncodeWordWrite(queue_.QueueAddress(position), queue_.QueueValue(position)));
}

void WritePipeline::HoldTick() {
  LinkSignals& sig = link_.linkSignals();
  if (holdTicks_ <= kHoldTicksPerSecond) {
    ++holdTicks_;
  } else {
    holdTicks_ = kHoldTicksPerSecond;
  }

  // A preset command completes with the processor's acknowledgement.
  if (sig.AckReceived && pendingCommand_ != PresetCommand::None) {
    const PresetCommand command = pendingCommand_;
    pendingCommand_ = PresetCommand::None;
    if (command == PresetCommand::Load) {
      link_.ReloadAfterPreset();
    } else {
      link_.PresetSaved();
    }
    retryCount_ = 0;
    holdTicks_ = 0;
  } else if (pendingCommand_ != PresetCommand::None && holdTicks_ == kHoldTicksPerSecond) {
    holdTicks_ = 0;
    if (++retryCount_ > kPresetCommandSeconds) {
      retryCount_ = 0;
      link_.StopTimer(LinkTimer::Hold);
      link_.LinkLost();
    }
  }

  // The line is free: the oldest waiting write leaves.
  if (sig.AckReceived && !queue_.Empty()) {
    sig.AckReceived = false;
    retryCount_ = 0;
    holdTicks_ = 0;
    lastSentIndex_ = queue_.QueuePop();
    SendQueued(lastSentIndex_);
  }

  // Supervision of an online link, once per quiet second.
  if (link_.Online() && holdTicks_ == kHoldTicksPerSecond) {
    holdTicks_ = 0;
    ++retryCount_;
    if (sig.AckReceived) {
      sig.AckReceived = false;
      retryCount_ = 0;
      link_.Send(EncodeLinkControl(LinkKeepAlive));
    } else if (retryCount_ % 2 == 0) {
      if (!queue_.Empty()) {
        SendQueued(lastSentIndex_);
      } else {
        link_.Send(EncodeLinkControl(LinkKeepAlive));
      }
    }
    if (retryCount_ > kOnlineSilentSeconds) {
      retryCount_ = 0;
      link_.StopTimer(LinkTimer::Hold);
      link_.LinkLost();
    }
  }
}

}  // namespace sonexa::link
