// The port search, transfer sequencer and link transitions; see LinkController.h.
// The sequencer moves on only when SyncSignal says the last step was answered (a data frame, a block only
// once all its words are in, or on upload an acknowledgement); an unanswered step is sent again, and after
// that the transfer fails.

#include "link/LinkController.h"

#include <algorithm>
#include <cmath>

#include "link/FrameAssembler.h"

namespace sonexa::link {

namespace {

// Registers read after the names, by step 31..38.
constexpr ParamAddress kRegisterSteps[] = {0x1E01, 0x1E02, 0x1E03, 0x1E04, 0x1E08, 0x1E07, 0x1E05, 0x1E14};
constexpr int kFirstRegisterStep = 31;
constexpr int kInputSelectIndex = 20;
constexpr int kMaxOutputMode = 2;
constexpr int kSyncTicksLimit = 100;

}  // namespace

LinkController::LinkController(ParameterModel& model, LinkPort& port, LinkView& view)
    : model_(model), image_(model.image()), port_(port), view_(view), pipeline_(*this, model) {}

bool LinkController::TimerRunning(LinkTimer timer) const {
  switch (timer) {
    case LinkTimer::Timer1:
      return timer1_;
    case LinkTimer::Timer2:
      return timer2_;
    case LinkTimer::HoldTimer:
      return holdTimer_;
  }
  return false;
}

void LinkController::SetTimer(LinkTimer timer, bool running) {
  bool* flag = timer == LinkTimer::Timer1 ? &timer1_ : timer == LinkTimer::Timer2 ? &timer2_ : &holdTimer_;
  *flag = running;
  // Starting a running timer restarts its interval, so the callback always hears about it.
  if (timerChanged) timerChanged(timer, running);
}

bool LinkController::Send(const Bytes& frame) {
  if (frame.empty() || !port_.IsOpen()) return false;
  return port_.Write(frame);
}

void LinkController::ShowLinkStatus(LinkStatus status) {
  status_ = status;
  view_.SetStatus(status);
}

void LinkController::SetColour(Rgb colour) {
  colour_ = colour;
  view_.SetStatusColour(colour);
}

void LinkController::SetLinkedLook(bool linked) {
  linkedLook_ = linked;
  view_.SetLinkButtonLinked(linked);
}

int LinkController::ProgressPercent() const {
  if (syncTotal_ <= 0) return 0;
  const long percent = std::lround(static_cast<double>(syncStep_) / syncTotal_ * 100.0);
  return static_cast<int>(std::clamp(percent, 0L, 100L));
}

void LinkController::UpdateDialog(bool visible) {
  dialog_.status = status_;
  dialog_.percent = ProgressPercent();
  dialog_.visible = visible;
  view_.ShowStatusDialog(dialog_);
}

void LinkController::ResetReceiver() {
  if (assembler_ != nullptr) assembler_->Reset();
}

void LinkController::LinkBtnClick(bool linkButton) {
  if (linkButton && linkState_ != kLinkOnline) {
    signals_.DeviceAnswered = 0;
    portIndex_ = 0;
    firstSyncState_ = 0;
    pipeline_.SetSuppressSend(false);
    ResetReceiver();
    // The port list is taken afresh, so an adapter plugged in after start-up is found.
    ports_ = port_.ListPorts();
    selectedPort_ = ports_.empty() ? -1 : 0;
    SetTimer(LinkTimer::Timer1, true);
    SetLinkedLook(true);
    SetTimer(LinkTimer::Timer2, false);
    SetTimer(LinkTimer::HoldTimer, false);
    pipeline_.EmptyQueue();
    ShowLinkStatus(LinkStatus::Searching);
    SetColour(kSearchingColour);
    syncStep_ = 0;
    syncTotal_ = kDownloadSteps;
    UpdateDialog(true);
    return;
  }
  linkState_ = 0;
  SetLinkedLook(false);
  SetTimer(LinkTimer::Timer1, false);
  SetTimer(LinkTimer::Timer2, false);
  SetTimer(LinkTimer::HoldTimer, false);
  Send(EncodeLinkControl(LinkDisconnect));
  ShowLinkStatus(LinkStatus::Offline);
  SetColour(kOfflineColour);
  syncTotal_ = kUploadSteps;
  UpdateDialog(false);
}

void LinkController::Timer1Tick() {
  dialog_.visible = true;
  view_.ShowStatusDialog(dialog_);
  if (signals_.DeviceAnswered == 1) {
    Transition(DeviceFound);
    return;
  }
  if (portIndex_ > lastPortIndex_ + 1 || selectedPort_ < 0) {
    portIndex_ = 0;
    Transition(LinkFailed);
    return;
  }
  if (port_.IsOpen()) port_.Close();
  selectedPort_ = portIndex_ < static_cast<int>(ports_.size()) ? portIndex_ : -1;
  const std::string name =
      selectedPort_ >= 0 ? ports_[static_cast<std::size_t>(selectedPort_)] : std::string();
  dialog_.portName = name;
  view_.ShowStatusDialog(dialog_);
  lastPortIndex_ = selectedPort_;
  // A port that cannot be opened is passed over silently; the next tick tries the next one.
  if (selectedPort_ >= 0 && port_.Open(name)) {
    ResetReceiver();
    Send(EncodeLinkControl(LinkConnect));
  }
  ++portIndex_;
}

void LinkController::StartTransfer(int total, SyncDirection direction) {
  SetTimer(LinkTimer::Timer1, false);
  SetTimer(LinkTimer::Timer2, true);
  SetTimer(LinkTimer::HoldTimer, false);
  syncStep_ = 0;
  syncTotal_ = total;
  direction_ = direction;
  waitSignal_ = 0;
  // Every download reads the names from the first one, even after an interrupted name phase.
  if (direction == SyncDirection::Download) nameCounter_ = 0;
}

bool LinkController::BlockComplete(int block) const {
  const auto& words = signals_.BlockWords[static_cast<std::size_t>(block)];
  for (int i = 0; i < BlockSizeTable[static_cast<std::size_t>(block)]; ++i)
    if (!words.test(static_cast<std::size_t>(i))) return false;
  return true;
}

void LinkController::Timer2Tick() {
  if (syncTicks_ < kSyncTicksLimit) ++syncTicks_;
  UpdateDialog(true);
  int sig = signals_.SyncSignal;
  if (sig == 2 && direction_ == SyncDirection::Download && syncStep_ < kDataBlockCount &&
      !BlockComplete(syncStep_)) {
    // Part of the block has not arrived (a frame was spoilt, or is still on its way): no answer yet.
    // The wait goes on where it was, and on the timed repeats even after the first block's request.
    sig = signals_.SyncSignal = std::max(waitSignal_, 3);
  }
  if (sig == 2 || (sig == 1 && direction_ == SyncDirection::Upload)) {
    if (syncStep_ >= syncTotal_) {
      signals_.SyncSignal = 0;
      SetTimer(LinkTimer::Timer2, false);
      Transition(SyncComplete);
    } else if (syncStep_ == kNameStep) {
      nameRequest_ = nameCounter_;
      if (++nameCounter_ > kPresetCount) {
        nameCounter_ = 0;
        ++syncStep_;
      }
      // Names (and the first register read) are asked for twice.
      SendStep(syncStep_, direction_);
      SendStep(syncStep_, direction_);
    } else {
      if (syncStep_ == kNameStep - 1) {
        nameRequest_ = nameCounter_;
        ++nameCounter_;
      }
      ++syncStep_;
      SendStep(syncStep_, direction_);
    }
    signals_.SyncSignal = 3;
    syncTicks_ = 0;
  } else if (sig == 3 && syncTicks_ > 10) {
    if (syncStep_ == 0) SendStep(0, direction_);
    signals_.SyncSignal = 4;
    syncTicks_ = 0;
  } else if (sig == 4 && syncTicks_ > 20) {
    SendStep(syncStep_, direction_);
    signals_.SyncSignal = 5;
    syncTicks_ = 0;
  } else if (sig == 5 && syncTicks_ >= kSyncTicksLimit) {
    signals_.SyncSignal = 0;
    Transition(LinkFailed);
  }
  waitSignal_ = signals_.SyncSignal;
}

void LinkController::SendStep(int step, SyncDirection direction) {
  if (direction == SyncDirection::Upload) {
    if (step < 0 || step >= kDataBlockCount) return;
    const std::vector<Bytes> frames = EncodeBlockWrite(step, image_);
    for (std::size_t i = 0; i < frames.size(); ++i) {
      if (i > 0) port_.Pause(2);
      Send(frames[i]);
    }
    if (step == kDataBlockCount - 1) {
      Send(EncodeWordWrite(InputSelectRegister, image_.device(kControlBlock, kInputSelectIndex)));
    }
    return;
  }
  if (step >= 0 && step < kDataBlockCount) {
    signals_.BlockWords[static_cast<std::size_t>(step)].reset();
    Send(EncodeBlockRead(step));
  } else if (step == kNameStep) {
    Send(EncodeNameRead(nameRequest_));
  } else if (step >= kFirstRegisterStep && step <= kDownloadSteps) {
    Send(EncodeRegisterRead(kRegisterSteps[step - kFirstRegisterStep]));
  }
}

void LinkController::Transition(int n) {
  switch (n) {
    case SyncComplete:
      model_.selection().OutputMode = std::min(image_.device(0, kOutputModeIndex), kMaxOutputMode);
      if (firstSyncState_ == 0) firstSyncState_ = 1;
      if (direction_ == SyncDirection::Download) model_.stores().Downloaded = true;
      // Every page is filled from the new image before the link counts as online.
      model_.Notify({ChangeKind::Everything,
                     direction_ == SyncDirection::Upload ? ChangeCause::Upload : ChangeCause::Download});
      linkState_ = kLinkOnline;
      SetColour(kOnlineColour);
      SetLinkedLook(true);
      ShowLinkStatus(LinkStatus::Online);
      UpdateDialog(false);
      view_.ShowMainWindow();
      SetTimer(LinkTimer::HoldTimer, true);
      break;
    case ReloadAfterPreset:
      StartTransfer(kDownloadSteps, SyncDirection::Download);
      ShowLinkStatus(LinkStatus::Loading);
      SendStep(0, direction_);
      linkState_ = 0;
      break;
    case PresetSaved:
      model_.Notify({ChangeKind::StoresChanged, ChangeCause::PresetSave});
      linkState_ = kLinkOnline;
      ShowLinkStatus(LinkStatus::Online);
      SetColour(kOnlineColour);
      view_.ShowMessage(LinkMessage::PresetSaved);
      break;
    case DeviceFound:
      StartTransfer(kDownloadSteps, SyncDirection::Download);
      SendStep(0, direction_);
      signals_.SyncSignal = 0;
      syncTicks_ = 0;
      linkState_ = 0;
      SetColour(kSearchingColour);
      ShowLinkStatus(LinkStatus::Linking);
      break;
    case UploadAll:
      if (linkState_ != kLinkOnline) return;
      StartTransfer(kUploadSteps, SyncDirection::Upload);
      ShowLinkStatus(LinkStatus::Uploading);
      linkState_ = 0;
      SendStep(0, direction_);
      break;
    case LinkLost:
      SetTimer(LinkTimer::Timer2, false);
      SetTimer(LinkTimer::Timer1, false);
      pipeline_.SetSuppressSend(false);
      linkState_ = 0;
      SetLinkedLook(false);
      ShowLinkStatus(LinkStatus::Offline);
      SetColour(kOfflineColour);
      UpdateDialog(false);
      view_.ShowMessage(LinkMessage::LinkLost);
      break;
    case LinkFailed:
      SetTimer(LinkTimer::Timer2, false);
      SetTimer(LinkTimer::Timer1, false);
      pipeline_.SetSuppressSend(false);
      linkState_ = 0;
      ShowLinkStatus(LinkStatus::Offline);
      SetColour(kOfflineColour);
      SetLinkedLook(false);
      UpdateDialog(false);
      view_.ShowMessage(LinkMessage::ConnectFailed);
      break;
    default:
      break;
  }
}

void LinkController::CloseRequest() {
  if (linkState_ == kLinkOnline) Send(EncodeLinkControl(LinkDisconnect));
}

void LinkController::PortFailed() {
  if (port_.IsOpen()) port_.Close();
  ResetReceiver();
  if (timer1_) return;  // searching: the next tick moves on to the next port
  if (timer2_) {
    signals_.SyncSignal = 0;
    Transition(LinkFailed);
  } else if (holdTimer_ || linkState_ == kLinkOnline) {
    SetTimer(LinkTimer::HoldTimer, false);
    Transition(LinkLost);
  }
}

}  // namespace sonexa::link
