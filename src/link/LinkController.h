// The link controller: port search, the download / upload sequencer, link transitions and status reports.
// It keeps no time itself: the Qt form runs the three timers and calls the ticks, tests call them directly.
#pragma once

#include <functional>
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

// The three timers of the link form. Their handlers are the tick methods below; the Qt form starts
// and stops real timers when the controller says so, tests call the ticks directly.
enum class LinkTimer { Timer1, Timer2, HoldTimer };
inline constexpr int kTimer1IntervalMs = 1000;   // port search
inline constexpr int kTimer2IntervalMs = 100;    // download and upload sequencer
inline constexpr int kHoldTimerIntervalMs = 20;  // write pipeline and keep-alive

enum class SyncDirection { Download, Upload };

// Transition numbers.
enum LinkTransition : int {
  SyncComplete = 1,
  ReloadAfterPreset = 2,
  PresetSaved = 3,
  DeviceFound = 4,
  UploadAll = 6,
  LinkLost = 7,
  LinkFailed = 9,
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
// With reconnecting on, a lost or failed link that the user did not end goes on searching quietly
// (Timer1, one port per tick, the port list read afresh each round) and connects and downloads as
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
  // Called whenever a timer is started or stopped.
  std::function<void(LinkTimer, bool running)> timerChanged;

  WritePipeline& pipeline() { return pipeline_; }
  const WritePipeline& pipeline() const { return pipeline_; }

  // Connect button: with `linkButton` and the link not online, (re)starts the port search from the
  // first port; otherwise (the button while online, or the hidden unlink button) disconnects. While
  // the link reconnects on its own the button reads "断开" (from the first quiet round on) and ends
  // the reconnecting like the unlink button.
  void LinkBtnClick(bool linkButton = true);

  // Reconnecting after a loss; off until turned on (the console tool gives up instead).
  void SetAutoReconnect(bool on) { autoReconnect_ = on; }
  bool AutoReconnect() const { return autoReconnect_; }
  // True from a lost or failed link until the link is up again or the user clicks either button.
  bool Reconnecting() const { return reconnecting_; }

  // Called when the processor answers a search while the model holds unsent changes: the window asks
  // which side wins and answers through ResolveUnsentChanges, at once or later. Unset, the
  // processor's memory is downloaded as always.
  std::function<void()> askUnsentChanges;
  // True while that answer is awaited: no timer runs and the port stays open.
  bool AwaitingUnsentChoice() const { return awaitingChoice_; }
  // Upload: the image goes to the processor, then its memory is read back, so that names, passwords
  // and registers are those of the processor that answered. Download: the processor's memory replaces
  // the image. Ignored unless an answer is awaited.
  void ResolveUnsentChanges(SyncDirection winner);
  // Performs transition 1, 2, 3, 4, 6, 7 or 9; any other number does nothing.
  void Transition(int n);
  // Status label: the state it shows (the view words it in the current language).
  void ShowLinkStatus(LinkStatus status);
  // Sends what one sequencer step asks for.
  void SendStep(int step, SyncDirection direction);
  // The main window is about to close: says goodbye to the processor while online.
  void CloseRequest();
  // The open port stopped working (adapter unplugged): the search goes on with the next port, a
  // transfer fails and an online link is lost, each with its usual message.
  void PortFailed();
  // Timer handlers.
  void Timer1Tick();  // port search
  void Timer2Tick();  // sequencer
  void HoldTick() { pipeline_.HoldTick(); }

  // Writes a frame while the port is open; false when nothing went out. Other parts (presets,
  // passwords) send their own frames through this.
  bool Send(const Bytes& frame);

  // Link state.
  int LinkState() const { return linkState_; }
  void SetLinkState(int state) { linkState_ = state; }
  bool Online() const { return linkState_ == kLinkOnline; }
  // 0 after a connect click, 1 after the first completed download, 2 once the page refresh has
  // shown the startup unlock panel (set by that refresh).
  int FirstSyncState() const { return firstSyncState_; }
  void SetFirstSyncState(int state) { firstSyncState_ = state; }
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
  void StartUpload();
  // Whether every word of a data block arrived intact since the download asked for it.
  bool BlockComplete(int block) const;
  void ResetReceiver();
  // The port search found the processor: download, or first ask about unsent changes.
  void ProcessorAnswered();
  // Opens the named port and sends the connect frame.
  void TryPort(const std::string& name);
  // One Timer1 tick of the quiet search.
  void QuietSearchTick();
  // After LinkLost and LinkFailed: the message (once per loss) and, when on, the quiet search.
  void LinkDown(LinkMessage message);

  ParameterModel& model_;
  const ParameterImage& image_;
  LinkPort& port_;
  LinkView& view_;
  FrameAssembler* assembler_ = nullptr;
  LinkSignals signals_;
  WritePipeline pipeline_;

  bool timer1_ = false;
  bool timer2_ = false;
  bool holdTimer_ = false;

  int linkState_ = 0;
  int firstSyncState_ = 0;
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
