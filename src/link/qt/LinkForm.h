// The hidden link form "系统": owns the serial port, the receive side and the three link timers, and
// drives the link controller from them. What the link reports goes to a LinkView that the user
// interface supplies; the form itself shows nothing.
#pragma once

#include <QWidget>
#include <memory>

#include "link/DiagnosticLog.h"
#include "link/FrameAssembler.h"
#include "link/FrameDispatcher.h"
#include "link/LinkController.h"
#include "link/LinkView.h"
#include "link/qt/SerialLinkPort.h"
#include "model/ParameterModel.h"

class QTimer;

namespace sonexa::link {

class LinkForm : public QWidget {
  Q_OBJECT

 public:
  // With `port` the form drives that port instead of its own serial port (tests record the frames
  // there and feed answers to the assembler themselves).
  LinkForm(ParameterModel& model, LinkView& view, LinkPort* port = nullptr, QWidget* parent = nullptr);
  ~LinkForm() override;

  // Hidden diagnostic log and device identity; the form keeps its own log until given one.
  void setDiagnosticLog(DiagnosticLog* log);
  void setDeviceIdentitySink(DeviceIdentitySink* sink) { dispatcher_.setDeviceIdentitySink(sink); }

  LinkController& controller() { return controller_; }
  WritePipeline& pipeline() { return controller_.pipeline(); }
  // The form's own serial port (also when another port is driven, so options still reach it).
  SerialLinkPort& serialPort() { return serial_; }
  FrameAssembler& assembler() { return assembler_; }
  const DiagnosticLines& ownLog() const { return ownLog_; }
  QTimer* timer1() const { return timer1_; }
  QTimer* timer2() const { return timer2_; }
  QTimer* holdTimer() const { return holdTimer_; }

  // The connect button: starts the search (also when the main window first shows), or disconnects.
  void LinkBtnClick();
  // The hidden unlink button: disconnects.
  void UnlinkClick();
  // The main window is closing: the disconnect frame goes out (while online) before it returns.
  void closeRequest();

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
