// The link without a window: the serial port, the receive side, the link controller and its three
// timers, wired together. The window's hidden link form and the console tool both drive the link
// through this object; it creates no widget, so it runs under a QCoreApplication.
#pragma once

#include <QObject>

#include "link/DiagnosticLog.h"
#include "link/FrameAssembler.h"
#include "link/FrameDispatcher.h"
#include "link/LinkController.h"
#include "link/LinkView.h"
#include "link/qt/SerialLinkPort.h"
#include "model/ParameterModel.h"

class QTimer;

namespace sonexa::link {

// Bytes from the serial port go to the assembler; the controller's timer requests start and stop real
// QTimers whose ticks call back into the controller.
class LinkDriver : public QObject {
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
  QTimer* timer1() const { return timer1_; }
  QTimer* timer2() const { return timer2_; }
  QTimer* holdTimer() const { return holdTimer_; }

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

 signals:
  // The link has handled something that may have changed its state: bytes from the processor, a timer
  // tick or a failed port. Emitted after the controller and the pipeline have acted on it.
  void stepped();

 private:
  void timerChanged(LinkTimer timer, bool running);

  DiagnosticLines ownLog_;
  SerialLinkPort serial_;
  LinkPort& port_;
  FrameDispatcher dispatcher_;
  LinkController controller_;
  FrameAssembler assembler_;
  QTimer* timer1_ = nullptr;
  QTimer* timer2_ = nullptr;
  QTimer* holdTimer_ = nullptr;
};

}  // namespace sonexa::link
