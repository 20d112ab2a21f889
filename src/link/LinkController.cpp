// The port search, transfer sequencer, link transitions and the quiet search after a loss; see
// LinkController.h. The sequencer moves on only when the last step was answered (a data frame, a block
// only once all its words are in, or on upload an acknowledgement): with tick pacing at the next tick
// after SyncSignal says so, with answer pacing as soon as every answer the step asked for is in. An
// unanswered step is sent again, and after that the transfer fails.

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
    case LinkTimer::Search:
      return searchRunning_;
    case LinkTimer::Sequencer:
      return sequencerRunning_;
    case LinkTimer::Hold:
      return holdRunning_;
  }
  return false;
}

void LinkController::SetTimer(LinkTimer timer, bool running) {
  bool* flag = timer == LinkTimer::Search      ? &searchRunning_
               : timer == LinkTimer::Sequencer ? &sequencerRunning_
                                               : &holdRunning_;
  *flag = running;
  // Starting a running timer restarts its interval, so the timers always hear about it.
  if (timers_) timers_->TimerChanged(timer, running);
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
  awaitingChoice_ = false;
  readBackAfterUpload_ = false;
  // While the link reconnects on its own the button reads "断开" from the first quiet round on, and a
  // click does what it reads. Either button ends the reconnecting.
  const bool endsReconnecting = reconnecting_ && linkedLook_;
  reconnecting_ = false;
  if (linkButton && linkState_ != kLinkOnline && !endsReconnecting) {
    signals_.DeviceAnswered = 0;
    portIndex_ = 0;
    firstSync_ = FirstSync::Pending;
    pipeline_.SetSuppressSend(false);
    ResetReceiver();
    // The port list is taken afresh, so an adapter plugged in after start-up is found.
    ports_ = port_.ListPorts();
    selectedPort_ = ports_.empty() ? -1 : 0;
    SetTimer(LinkTimer::Search, true);
    SetLinkedLook(true);
    SetTimer(LinkTimer::Sequencer, false);
    SetTimer(LinkTimer::Hold, false);
    pipeline_.EmptyQueue();
    ShowLinkStatus(LinkStatus::Searching);
    SetColour(kSearchingColour);
    syncStep_ = 0;
    syncTotal_ = kDownloadSteps;
    UpdateDialog(true);
    // Answer pacing tries the first port at once instead of a search tick later.
    if (pacing_ == Pacing::Answer) SearchTick();
    return;
  }
  linkState_ = 0;
  SetLinkedLook(false);
  SetTimer(LinkTimer::Search, false);
  SetTimer(LinkTimer::Sequencer, false);
  SetTimer(LinkTimer::Hold, false);
  Send(EncodeLinkControl(LinkDisconnect));
  ShowLinkStatus(LinkStatus::Offline);
  SetColour(kOfflineColour);
  syncTotal_ = kUploadSteps;
  UpdateDialog(false);
}

void LinkController::SearchTick() {
  if (reconnecting_) {
    QuietSearchTick();
    return;
  }
  dialog_.visible = true;
  view_.ShowStatusDialog(dialog_);
  if (signals_.DeviceAnswered == 1) {
    ProcessorAnswered();
    return;
  }
  if (portIndex_ > lastPortIndex_ + 1 || selectedPort_ < 0) {
    portIndex_ = 0;
    LinkFailed();
    return;
  }
  if (port_.IsOpen()) port_.Close();
  selectedPort_ = portIndex_ < static_cast<int>(ports_.size()) ? portIndex_ : -1;
  const std::string name =
      selectedPort_ >= 0 ? ports_[static_cast<std::size_t>(selectedPort_)] : std::string();
  dialog_.portName = name;
  view_.ShowStatusDialog(dialog_);
  lastPortIndex_ = selectedPort_;
  if (selectedPort_ >= 0) TryPort(name);
  ++portIndex_;
}

void LinkController::TryPort(const std::string& name) {
  // Every try opens the name afresh, so a link name re-pointed at another device node is followed. A
  // port that cannot be opened is passed over silently; the next tick tries the next one.
  if (port_.Open(name)) {
    ResetReceiver();
    Send(EncodeLinkControl(LinkConnect));
  }
}

void LinkController::QuietSearchTick() {
  // From the first quiet round on, the label and the button say that the search goes on.
  if (status_ != LinkStatus::Reconnecting) ShowLinkStatus(LinkStatus::Reconnecting);
  if (!linkedLook_) SetLinkedLook(true);
  if (signals_.DeviceAnswered == 1) {
    ProcessorAnswered();
    return;
  }
  if (port_.IsOpen()) port_.Close();
  // Each round reads the port list afresh: adapters come and go while the search runs.
  if (portIndex_ >= static_cast<int>(ports_.size())) {
    ports_ = port_.ListPorts();
    portIndex_ = 0;
  }
  if (ports_.empty()) {
    selectedPort_ = -1;
    return;
  }
  selectedPort_ = portIndex_;
  lastPortIndex_ = portIndex_;
  dialog_.portName = ports_[static_cast<std::size_t>(portIndex_)];
  TryPort(dialog_.portName);
  ++portIndex_;
}

void LinkController::ProcessorAnswered() {
  if (!model_.UnsentChanges() || !view_.AsksUnsentChanges()) {
    DeviceFound();
    return;
  }
  // The search stops while the user decides; the port stays open on the processor. The dialog
  // stays on top of everything, so it makes way for the question.
  SetTimer(LinkTimer::Search, false);
  awaitingChoice_ = true;
  SetColour(kSearchingColour);
  ShowLinkStatus(LinkStatus::Linking);
  UpdateDialog(false);
  view_.AskUnsentChanges();
}

void LinkController::ResolveUnsentChanges(SyncDirection winner) {
  if (!awaitingChoice_) return;
  awaitingChoice_ = false;
  if (winner == SyncDirection::Download) {
    DeviceFound();
    return;
  }
  StartUpload();
  readBackAfterUpload_ = true;
  // The connect acknowledgement must not count for block 0: the upload waits for its own, and an
  // unanswered step is repeated and given up as any other.
  signals_.SyncSignal = 3;
  syncTicks_ = 0;
}

void LinkController::StartTransfer(int total, SyncDirection direction) {
  SetTimer(LinkTimer::Search, false);
  SetTimer(LinkTimer::Sequencer, true);
  SetTimer(LinkTimer::Hold, false);
  syncStep_ = 0;
  syncTotal_ = total;
  direction_ = direction;
  waitSignal_ = 0;
  // Every download reads the names from the first one, even after an interrupted name phase.
  if (direction == SyncDirection::Download) nameCounter_ = 0;
}

void LinkController::StartUpload() {
  StartTransfer(kUploadSteps, SyncDirection::Upload);
  ShowLinkStatus(LinkStatus::Uploading);
  linkState_ = 0;
  StepSent(SendStep(0, direction_));
}

bool LinkController::BlockComplete(int block) const {
  const auto& words = signals_.BlockWords[static_cast<std::size_t>(block)];
  for (int i = 0; i < BlockSizeTable[static_cast<std::size_t>(block)]; ++i)
    if (!words.test(static_cast<std::size_t>(i))) return false;
  return true;
}

void LinkController::StepSent(int answers) {
  answersAtSend_ =
      direction_ == SyncDirection::Download ? signals_.DataFramesReceived : signals_.AcksReceived;
  answersAsked_ = answers;
}

bool LinkController::StepAnswered() const {
  const int received =
      direction_ == SyncDirection::Download ? signals_.DataFramesReceived : signals_.AcksReceived;
  if (received - answersAtSend_ < answersAsked_) return false;
  return direction_ == SyncDirection::Upload || syncStep_ >= kDataBlockCount || BlockComplete(syncStep_);
}

bool LinkController::AdvanceOnAnswer(int sig) {
  if (pacing_ == Pacing::Answer) {
    if (!StepAnswered()) {
      // Part of the step's answer is in (one of two names, a block's first frame): the wait goes on
      // where it was, on the timed repeats even after the first block's request.
      if (sig == 2 || (sig == 1 && direction_ == SyncDirection::Upload))
        signals_.SyncSignal = std::max(waitSignal_, 3);
      return false;
    }
  } else {
    if (sig == 2 && direction_ == SyncDirection::Download && syncStep_ < kDataBlockCount &&
        !BlockComplete(syncStep_)) {
      // Part of the block has not arrived (a frame was spoilt, or is still on its way): no answer yet.
      // The wait goes on where it was, and on the timed repeats even after the first block's request.
      signals_.SyncSignal = std::max(waitSignal_, 3);
      return false;
    }
    if (!(sig == 2 || (sig == 1 && direction_ == SyncDirection::Upload))) return false;
  }
  if (syncStep_ >= syncTotal_ && readBackAfterUpload_) {
    // The processor holds the image now; reading it back brings the names, passwords and
    // registers of the processor that answered.
    readBackAfterUpload_ = false;
    model_.SetUnsentChanges(false);
    DeviceFound();
  } else if (syncStep_ >= syncTotal_) {
    signals_.SyncSignal = 0;
    SetTimer(LinkTimer::Sequencer, false);
    SyncComplete();
  } else if (syncStep_ == kNameStep) {
    nameRequest_ = nameCounter_;
    if (++nameCounter_ > kPresetCount) {
      nameCounter_ = 0;
      ++syncStep_;
    }
    // Names (and the first register read) are asked for twice; the processor takes both copies back
    // to back, and the step is answered once both answers are in.
    const int answers = SendStep(syncStep_, direction_);
    StepSent(answers + SendStep(syncStep_, direction_));
  } else {
    if (syncStep_ == kNameStep - 1) {
      nameRequest_ = nameCounter_;
      ++nameCounter_;
    }
    ++syncStep_;
    StepSent(SendStep(syncStep_, direction_));
  }
  signals_.SyncSignal = 3;
  syncTicks_ = 0;
  return true;
}

void LinkController::SequencerTick() {
  if (syncTicks_ < kSyncTicksLimit) ++syncTicks_;
  UpdateDialog(true);
  if (!AdvanceOnAnswer(signals_.SyncSignal)) {
    const int sig = signals_.SyncSignal;
    if (sig == 3 && syncTicks_ > 10) {
      if (syncStep_ == 0) SendStep(0, direction_);
      signals_.SyncSignal = 4;
      syncTicks_ = 0;
    } else if (sig == 4 && syncTicks_ > 20) {
      SendStep(syncStep_, direction_);
      signals_.SyncSignal = 5;
      syncTicks_ = 0;
    } else if (sig == 5 && syncTicks_ >= kSyncTicksLimit) {
      signals_.SyncSignal = 0;
      LinkFailed();
    }
  }
  waitSignal_ = signals_.SyncSignal;
}

void LinkController::AnswerArrived() {
  if (pacing_ != Pacing::Answer || awaitingChoice_) return;
  if (searchRunning_) {
    // The processor acknowledged the connect frame: the download starts now, not a search tick later.
    if (signals_.DeviceAnswered == 1) ProcessorAnswered();
    return;
  }
  if (!sequencerRunning_ || !StepAnswered()) return;
  AdvanceOnAnswer(signals_.SyncSignal);
  waitSignal_ = signals_.SyncSignal;
  if (!sequencerRunning_) return;
  // The next step left between two ticks: its repeats and its give-up count from now.
  SetTimer(LinkTimer::Sequencer, true);
  UpdateDialog(true);
}

int LinkController::SendStep(int step, SyncDirection direction) {
  if (direction == SyncDirection::Upload) {
    if (step < 0 || step >= kDataBlockCount) return 0;
    // Every block write frame is acknowledged, and so is the input-select write after block 29.
    const std::vector<Bytes> frames = EncodeBlockWrite(step, image_);
    for (std::size_t i = 0; i < frames.size(); ++i) {
      if (i > 0) port_.Pause(2);
      Send(frames[i]);
    }
    int answers = static_cast<int>(frames.size());
    if (step == kDataBlockCount - 1) {
      Send(EncodeWordWrite(InputSelectRegister, image_.device(kControlBlock, kInputSelectIndex)));
      ++answers;
    }
    return answers;
  }
  if (step >= 0 && step < kDataBlockCount) {
    signals_.BlockWords[static_cast<std::size_t>(step)].reset();
    Send(EncodeBlockRead(step));
  } else if (step == kNameStep) {
    Send(EncodeNameRead(nameRequest_));
  } else if (step >= kFirstRegisterStep && step <= kDownloadSteps) {
    Send(EncodeRegisterRead(kRegisterSteps[step - kFirstRegisterStep]));
  } else {
    return 0;
  }
  return 1;
}

void LinkController::SyncComplete() {
  model_.selection().OutputMode = std::min(image_.device(0, kOutputModeIndex), kMaxOutputMode);
  if (firstSync_ == FirstSync::Pending) firstSync_ = FirstSync::Downloaded;
  if (direction_ == SyncDirection::Download) model_.stores().Downloaded = true;
  model_.SetUnsentChanges(false);
  reconnecting_ = false;
  // Every page is filled from the new image before the link counts as online.
  model_.Notify({ChangeKind::Everything,
                 direction_ == SyncDirection::Upload ? ChangeCause::Upload : ChangeCause::Download});
  linkState_ = kLinkOnline;
  SetColour(kOnlineColour);
  SetLinkedLook(true);
  ShowLinkStatus(LinkStatus::Online);
  UpdateDialog(false);
  view_.ShowMainWindow();
  SetTimer(LinkTimer::Hold, true);
}

void LinkController::ReloadAfterPreset() {
  StartTransfer(kDownloadSteps, SyncDirection::Download);
  ShowLinkStatus(LinkStatus::Loading);
  StepSent(SendStep(0, direction_));
  linkState_ = 0;
}

void LinkController::PresetSaved() {
  model_.Notify({ChangeKind::StoresChanged, ChangeCause::PresetSave});
  linkState_ = kLinkOnline;
  ShowLinkStatus(LinkStatus::Online);
  SetColour(kOnlineColour);
  view_.ShowMessage(LinkMessage::PresetSaved);
}

void LinkController::DeviceFound() {
  StartTransfer(kDownloadSteps, SyncDirection::Download);
  StepSent(SendStep(0, direction_));
  signals_.SyncSignal = 0;
  syncTicks_ = 0;
  linkState_ = 0;
  SetColour(kSearchingColour);
  ShowLinkStatus(LinkStatus::Linking);
  // Reconnecting nobody watches the dialog: an unanswered first step is repeated and given up
  // like any other, and the quiet search takes over again.
  if (reconnecting_) signals_.SyncSignal = 3;
}

void LinkController::UploadAll() {
  if (linkState_ != kLinkOnline) {
    // A file loaded offline waits in the image for the processor's return.
    model_.SetUnsentChanges(true);
    return;
  }
  StartUpload();
}

void LinkController::LinkLost() {
  SetTimer(LinkTimer::Sequencer, false);
  SetTimer(LinkTimer::Search, false);
  pipeline_.SetSuppressSend(false);
  linkState_ = 0;
  SetLinkedLook(false);
  ShowLinkStatus(LinkStatus::Offline);
  SetColour(kOfflineColour);
  UpdateDialog(false);
  LinkDown(LinkMessage::LinkLost);
}

void LinkController::LinkFailed() {
  SetTimer(LinkTimer::Sequencer, false);
  SetTimer(LinkTimer::Search, false);
  pipeline_.SetSuppressSend(false);
  linkState_ = 0;
  ShowLinkStatus(LinkStatus::Offline);
  SetColour(kOfflineColour);
  SetLinkedLook(false);
  UpdateDialog(false);
  LinkDown(LinkMessage::ConnectFailed);
}

void LinkController::LinkDown(LinkMessage message) {
  // Writes still waiting in the queue never reached the processor.
  if (!pipeline_.Queue().Empty()) model_.SetUnsentChanges(true);
  // One message per loss: the rounds and transfers of the quiet search after it fail silently.
  if (!reconnecting_) view_.ShowMessage(message);
  awaitingChoice_ = false;
  readBackAfterUpload_ = false;
  if (!autoReconnect_) return;
  // The quiet search starts as a click would start a search, without the dialog; its first tick
  // (a second from now) reads the port list.
  reconnecting_ = true;
  signals_.DeviceAnswered = 0;
  firstSync_ = FirstSync::Pending;
  pipeline_.EmptyQueue();
  ResetReceiver();
  ports_.clear();
  portIndex_ = 0;
  SetTimer(LinkTimer::Search, true);
}

void LinkController::CloseRequest() {
  if (linkState_ == kLinkOnline) Send(EncodeLinkControl(LinkDisconnect));
}

void LinkController::PortFailed() {
  if (port_.IsOpen()) port_.Close();
  ResetReceiver();
  if (searchRunning_) return;  // searching: the next tick moves on to the next port
  if (sequencerRunning_ || awaitingChoice_) {
    signals_.SyncSignal = 0;
    LinkFailed();
  } else if (holdRunning_ || linkState_ == kLinkOnline) {
    SetTimer(LinkTimer::Hold, false);
    LinkLost();
  }
}

}  // namespace sonexa::link
