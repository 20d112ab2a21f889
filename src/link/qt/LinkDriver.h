// The link without a window: the serial port, the receive side, the link controller and its three
// timers, wired together. The window's hidden link form and the console tool both drive the link
// through this object; it creates no widget and needs only QtCore and QtSerialPort, so it runs under a
// QCoreApplication.
//
// While the link is online and quiet the 20 ms hold timer sleeps until the next tick that does more than
// count (the keep-alive second); the ticks in between are made up then, or as soon as something happens
// first, so an idle program wakes once a second instead of fifty times.
#pragma once

#include <QObject>
#include <functional>

#include "link/DiagnosticLog.h"
#include "link/FrameAssembler.h"
#include "link/FrameDispatcher.h"
#include "link/LinkController.h"
#include "link/LinkView.h"
#include "link/qt/SerialLinkPort.h"
#include "model/ParameterModel.h"

class QTimer;

namespace sonexa::link {

// The port as the controller sees it, telling the driver before each frame leaves.
class ObservedPort : public LinkPort {
 public:
  explicit ObservedPort(LinkPort& port) : port_(port) {}
  std::function<void()> beforeWrite;

  std::vector<std::string> ListPorts() override { return port_.ListPorts(); }
  bool Open(const std::string& name) override { return port_.Open(name); }
  void Close() override { port_.Close(); }
  bool IsOpen() const override { return port_.IsOpen(); }
  bool Write(const Bytes& frame) override {
    if (beforeWrite) beforeWrite();
    return port_.Write(frame);
  }
  void Pause(int milliseconds) override { port_.Pause(milliseconds); }

 private:
  LinkPort& port_;
};

// Bytes from the serial port go to the assembler and then, for answer pacing, to the controller; the
// controller's timer requests start and stop real QTimers whose ticks call back into the controller.
class LinkDriver : public QObject, private LinkTimers {
  Q_OBJECT

 public:
  // With `port` the driver works that port instead of its own serial port (tests record the frames
  // there and feed answers to the assembler themselves).
  LinkDriver(ParameterModel& model, LinkView& view, LinkPort* port = nullptr, QObject* parent = nullptr);
  ~LinkDriver() override;

  // Hidden diagnostic log and device identity; the driver keeps its own log until given one.
  void setDiagnosticLog(DiagnosticLog* log);
  void setDeviceIdentitySink(DeviceIdentitySink* sink) { dispatcher_.setDeviceIdentitySink(sink); }

  LinkController& controller() { return controller_; }
  WritePipeline& pipeline() { return controller_.pipeline(); }
  // The driver's own serial port (also when another port is driven, so options still reach it).
  SerialLinkPort& serialPort() { return serial_; }
  FrameAssembler& assembler() { return assembler_; }
  const DiagnosticLines& ownLog() const { return ownLog_; }
  QTimer* searchTimer() const { return searchTimer_; }
  QTimer* sequencerTimer() const { return sequencerTimer_; }
  QTimer* holdTimer() const { return holdTimer_; }

  // When a transfer's next step goes out (the controller's pacing).
  void setPacing(Pacing pacing) { controller_.SetPacing(pacing); }

  // Sets the intervals of the search, sequencer and hold timers. The link counts ticks, not
  // milliseconds, so shorter intervals keep every count and ratio (tests use them to run faster).
  void setIntervals(int searchMs, int sequencerMs, int holdMs);

  // The connect button: starts the search, or disconnects while online.
  void LinkBtnClick();
  // The unlink button: disconnects.
  void UnlinkClick();
  // The user's answer to the question about unsent changes: whose settings win.
  void answerUnsentChanges(SyncDirection winner);
  // The program is ending: the disconnect frame goes out (while online) before this returns.
  void closeRequest();

  // The hold timer's timeout (its QTimer calls it): the tick, or the ticks of a sleep that has ended.
  void holdTimerFired();
  // Whether the hold timer sleeps, and for how many ticks.
  int holdTimerSleepTicks() const { return sleepTicks_; }
  // The monotonic clock in ms that a sleep is measured on (tests give their own).
  void setClock(std::function<qint64()> nowMs) { nowMs_ = std::move(nowMs); }

 signals:
  // The link has handled something that may have changed its state: bytes from the processor, a timer
  // tick or a failed port. Emitted after the controller and the pipeline have acted on it.
  void stepped();

 private:
  void TimerChanged(LinkTimer timer, bool running) override;
  void onBytesReceived(const QByteArray& bytes, qint64 nowMs);
  void onPortFailed();
  // Makes up the ticks a sleep has passed so far and wakes the hold timer (before anything changes).
  void catchUpHoldTicks();
  // Sleeps through the ticks that can only count: online, no write waiting, no preset command.
  void sleepIfQuiet();

  DiagnosticLines ownLog_;
  SerialLinkPort serial_;
  LinkPort& port_;
  ObservedPort observedPort_;
  FrameDispatcher dispatcher_;
  LinkController controller_;
  FrameAssembler assembler_;
  QTimer* searchTimer_ = nullptr;
  QTimer* sequencerTimer_ = nullptr;
  QTimer* holdTimer_ = nullptr;
  ParameterModel& model_;
  int subscription_ = 0;
  std::function<qint64()> nowMs_;
  int sleepTicks_ = 0;     // ticks the hold timer sleeps through (0: it ticks every interval)
  int tickInterval_ = 0;   // the hold timer's interval while it ticks
  qint64 lastTickMs_ = 0;  // when the last tick was made
};

}  // namespace sonexa::link
