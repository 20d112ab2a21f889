// The link controller: port search, the download / upload sequencer, link transitions and status reports.
// It keeps no time itself: the Qt form runs the three timers and calls the ticks, tests call them directly.
#pragma once

#include <string>
#include <vector>

#include "link/FrameCodec.h"
#include "link/LinkPort.h"
#include "link/LinkSignals.h"
#include "link/LinkView.h"
#include "link/WritePipeline.h"
#include "model/ParameterModel.h"

namespace sonexa {
class FrameAssembler;
}

namespace sonexa::link {

// The link's three timers, named for what they time. Their handlers are the tick methods below; the Qt
// driver starts and stops real timers when the controller says so, tests call the ticks directly.
enum class LinkTimer {
  Search,     // one port tried per tick
  Sequencer,  // download and upload steps: repeats and give-up are counted in its ticks
  Hold,       // write pipeline and keep-alive while the link is up
};
inline constexpr int kSearchIntervalMs = 1000;
inline constexpr int kSequencerIntervalMs = 100;
inline constexpr int kHoldIntervalMs = 20;

enum class SyncDirection { Download, Upload };

// When a transfer's next step goes out.
enum class Pacing {
  Answer,  // as soon as the previous step's answer is complete (the default of the programs)
  Tick,    // on the first sequencer tick after that answer (the classic pacing)
};

// How far the start-up unlock panel has come since the last connect click.
enum class FirstSync {
  Pending,      // no download completed since the click
  Downloaded,   // the first download completed: the page refresh may show the unlock panel
  PanelShown,   // the page refresh showed it (once per connect)
};

// Whoever runs the controller's timers (the Qt driver; tests record the calls).
class LinkTimers {
 public:
  virtual ~LinkTimers() = default;
  // A timer was started (running; a running timer restarts its interval) or stopped.
  virtual void TimerChanged(LinkTimer timer, bool running) = 0;
};

inline constexpr int kLinkOnline = 2;  // LinkState while the link is up and idle
inline constexpr int kDownloadSteps = 38;
inline constexpr int kUploadSteps = 29;
inline constexpr int kNameStep = 30;

// Finds the processor on one of the serial ports, downloads its memory into the device image,
// uploads the image after a file load, and reports every step on the status label, the status
// dialog and in message boxes. Owns the link state, the transfer sequencer and the write pipeline.
// A completed transfer is announced on the model (ChangeKind::Everything), a stored preset as
// ChangeKind::StoresChanged; the pages follow from there.
//
// Timeouts and repeats are counted in sequencer ticks from when a step was sent: with answer pacing a
// step leaves between ticks, and the sequencer timer restarts its interval then.
//
// With reconnecting on, a lost or failed link that the user did not end goes on searching quietly
// (the search timer, one port per tick, the port list read afresh each round) and connects and downloads as
// after a click when the processor answers; one message per loss, none for the failed rounds after.
class LinkController {
 public:
  LinkController(ParameterModel& model, LinkPort& port, LinkView& view);
  LinkController(const LinkController&) = delete;
  LinkController& operator=(const LinkController&) = delete;

  // The receive side: its ShortFrames and DataFrames set these signals.
  LinkSignals& linkSignals() { return signals_; }
  // The assembler whose phase a new search resets; may be left unset.
  void AttachAssembler(FrameAssembler* assembler) { assembler_ = assembler; }
  // Told whenever a timer is started or stopped; may be left unset.
  void AttachTimers(LinkTimers* timers) { timers_ = timers; }

  // When a transfer's next step goes out; Tick until set.
  void SetPacing(Pacing pacing) { pacing_ = pacing; }
  Pacing CurrentPacing() const { return pacing_; }

  WritePipeline& pipeline() { return pipeline_; }
  const WritePipeline& pipeline() const { return pipeline_; }

  // Connect button: with `linkButton` and the link not online, (re)starts the port search from the
  // first port; otherwise (the button while online, or the hidden unlink button) disconnects. While
  // the link reconnects on its own the button reads "断开" (from the first quiet round on) and ends
  // the reconnecting like the unlink button. With answer pacing the first port is tried at once.
  void LinkBtnClick(bool linkButton = true);

  // Reconnecting after a loss; off until turned on (the console tool gives up instead).
  void SetAutoReconnect(bool on) { autoReconnect_ = on; }
  bool AutoReconnect() const { return autoReconnect_; }
  // True from a lost or failed link until the link is up again or the user clicks either button.
  bool Reconnecting() const { return reconnecting_; }

  // When the processor answers a search while the model holds unsent changes, the view is asked
  // (LinkView::AskUnsentChanges) which side wins; it answers through ResolveUnsentChanges, at once or
  // later. A view that does not ask gets the processor's memory downloaded as always.
  // True while that answer is awaited: no timer runs and the port stays open.
  bool AwaitingUnsentChoice() const { return awaitingChoice_; }
  // Upload: the image goes to the processor, then its memory is read back, so that names, passwords
  // and registers are those of the processor that answered. Download: the processor's memory replaces
  // the image. Ignored unless an answer is awaited.
  void ResolveUnsentChanges(SyncDirection winner);
  // The link's transitions.
  // The last step of a transfer was answered: the pages show the new image and the link is online.
  void SyncComplete();
  // The processor acknowledged a preset load: its whole memory is read again.
  void ReloadAfterPreset();
  // The processor acknowledged a preset save: online again, with the saved message.
  void PresetSaved();
  // The port search found the processor: the download starts.
  void DeviceFound();
  // A parameter file was loaded: the whole image goes to the processor (online only; offline the
  // image waits as unsent changes).
  void UploadAll();
  // An online link or a preset command went unanswered.
  void LinkLost();
  // The search found nothing, or a transfer step went unanswered.
  void LinkFailed();
  // Status label: the state it shows (the view words it in the current language).
  void ShowLinkStatus(LinkStatus status);
  // Sends what one sequencer step asks for; returns the number of answers that asks for.
  int SendStep(int step, SyncDirection direction);
  // The main window is about to close: says goodbye to the processor while online.
  void CloseRequest();
  // The open port stopped working (adapter unplugged): the search goes on with the next port, a
  // transfer fails and an online link is lost, each with its usual message.
  void PortFailed();
  // Timer handlers.
  void SearchTick();
  void SequencerTick();
  void HoldTick() { pipeline_.HoldTick(); }
  // The receive side has taken bytes from the processor. With answer pacing the search and the
  // transfer move on here as soon as the answer they wait for is complete; with tick pacing this
  // does nothing and the next tick moves them on.
  void AnswerArrived();

  // Writes a frame while the port is open; false when nothing went out. Other parts (presets,
  // passwords) send their own frames through this.
  bool Send(const Bytes& frame);

  // Link state.
  int LinkState() const { return linkState_; }
  void SetLinkState(int state) { linkState_ = state; }
  bool Online() const { return linkState_ == kLinkOnline; }
  // The start-up unlock panel's progress since the last connect click (the page refresh sets
  // PanelShown).
  FirstSync FirstSyncState() const { return firstSync_; }
  void SetFirstSyncState(FirstSync state) { firstSync_ = state; }
  // Number of the next preset name to request; the dispatcher places names with it.
  int NameCounter() const { return nameCounter_; }
  const int* NameCounterPointer() const { return &nameCounter_; }

  bool TimerRunning(LinkTimer timer) const;
  void StopTimer(LinkTimer timer) { SetTimer(timer, false); }

  // Sequencer and search state, for the windows and tests.
  int SyncStep() const { return syncStep_; }
  int SyncTotal() const { return syncTotal_; }
  SyncDirection Direction() const { return direction_; }
  int SyncTicks() const { return syncTicks_; }
  int PortIndex() const { return portIndex_; }
  int LastPortIndex() const { return lastPortIndex_; }
  const std::vector<std::string>& PortList() const { return ports_; }
  // Position of the selected port list entry, -1 when none.
  int SelectedPort() const { return selectedPort_; }
  // Progress of the current transfer in percent, rounded.
  int ProgressPercent() const;
  const StatusDialogState& Dialog() const { return dialog_; }
  // The state the status label shows.
  LinkStatus Status() const { return status_; }
  Rgb StatusColour() const { return colour_; }
  bool LinkedLook() const { return linkedLook_; }

 private:
  void SetTimer(LinkTimer timer, bool running);
  void SetColour(Rgb colour);
  void SetLinkedLook(bool linked);
  void UpdateDialog(bool visible);

  void StartTransfer(int total, SyncDirection direction);
  // Sends the step that comes after an answered one, or completes the transfer; false while the
  // current step still waits for its answer.
  bool AdvanceOnAnswer(int signal);
  // With answer pacing: whether every answer the current step asked for is in.
  bool StepAnswered() const;
  // Notes a step as sent now, asking for `answers` answers (DataFrames on download, acknowledgements
  // on upload).
  void StepSent(int answers);
  void StartUpload();
  // Whether every word of a data block arrived intact since the download asked for it.
  bool BlockComplete(int block) const;
  void ResetReceiver();
  // The port search found the processor: download, or first ask about unsent changes.
  void ProcessorAnswered();
  // Opens the named port and sends the connect frame.
  void TryPort(const std::string& name);
  // One search tick of the quiet search.
  void QuietSearchTick();
  // After LinkLost and LinkFailed: the message (once per loss) and, when on, the quiet search.
  void LinkDown(LinkMessage message);

  ParameterModel& model_;
  ParameterImage& image_;
  LinkPort& port_;
  LinkView& view_;
  FrameAssembler* assembler_ = nullptr;
  LinkTimers* timers_ = nullptr;
  Pacing pacing_ = Pacing::Tick;
  LinkSignals signals_;
  WritePipeline pipeline_;

  bool searchRunning_ = false;
  bool sequencerRunning_ = false;
  bool holdRunning_ = false;

  int linkState_ = 0;
  FirstSync firstSync_ = FirstSync::Pending;
  std::vector<std::string> ports_;
  int selectedPort_ = -1;
  int portIndex_ = 0;
  int lastPortIndex_ = 0;
  int syncStep_ = 0;
  int syncTotal_ = kDownloadSteps;
  SyncDirection direction_ = SyncDirection::Download;
  int syncTicks_ = 0;
  int waitSignal_ = 0;  // SyncSignal as the last sequencer tick left it
  int nameCounter_ = 0;
  int nameRequest_ = 0;
  // Answer pacing: the receive side's answer counts when the current step went out, and how many
  // answers it asked for.
  int answersAtSend_ = 0;
  int answersAsked_ = 1;

  bool autoReconnect_ = false;
  bool reconnecting_ = false;
  bool awaitingChoice_ = false;
  bool readBackAfterUpload_ = false;

  LinkStatus status_ = LinkStatus::None;
  Rgb colour_ = kSearchingColour;
  bool linkedLook_ = false;
  StatusDialogState dialog_;
};

}  // namespace sonexa::link
