// The hidden link form "系统" of the window: a widget that owns the link driver (serial port, receive
// side, link controller and the three link timers). What the link reports goes to a LinkView that the
// user interface supplies; the form itself shows nothing.
#pragma once

#include <QWidget>

#include "link/qt/LinkDriver.h"

namespace sonexa::ui {

class LinkForm : public QWidget {
  Q_OBJECT

 public:
  // With `port` the form drives that port instead of its own serial port (tests record the frames
  // there and feed answers to the assembler themselves).
  LinkForm(ParameterModel& model, link::LinkView& view, link::LinkPort* port = nullptr,
           QWidget* parent = nullptr);

  link::LinkDriver& driver() { return driver_; }

  // Hidden diagnostic log and device identity; the form keeps its own log until given one.
  void setDiagnosticLog(DiagnosticLog* log) { driver_.setDiagnosticLog(log); }
  void setDeviceIdentitySink(DeviceIdentitySink* sink) { driver_.setDeviceIdentitySink(sink); }

  link::LinkController& controller() { return driver_.controller(); }
  link::WritePipeline& pipeline() { return driver_.pipeline(); }
  // The form's own serial port (also when another port is driven, so options still reach it).
  link::SerialLinkPort& serialPort() { return driver_.serialPort(); }
  FrameAssembler& assembler() { return driver_.assembler(); }
  const DiagnosticLines& ownLog() const { return driver_.ownLog(); }
  QTimer* searchTimer() const { return driver_.searchTimer(); }
  QTimer* sequencerTimer() const { return driver_.sequencerTimer(); }
  QTimer* holdTimer() const { return driver_.holdTimer(); }

  // The connect button: starts the search (also when the main window first shows), or disconnects.
  void LinkBtnClick() { driver_.LinkBtnClick(); }
  // The hidden unlink button: disconnects.
  void UnlinkClick() { driver_.UnlinkClick(); }
  // The user's answer to the question about unsent changes: whose settings win.
  void answerUnsentChanges(link::SyncDirection winner) { driver_.answerUnsentChanges(winner); }
  // The main window is closing: the disconnect frame goes out (while online) before it returns.
  void closeRequest() { driver_.closeRequest(); }

 private:
  link::LinkDriver driver_;
};

}  // namespace sonexa::ui
