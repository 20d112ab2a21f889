#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "link/DeviceStores.h"
#include "link/DiagnosticLog.h"
#include "link/FrameAssembler.h"
#include "link/FrameDispatcher.h"
#include "link/LinkController.h"
#include "link/LinkView.h"
#include "link/qt/SerialLinkPort.h"
#include "model/ParameterImage.h"

class QLabel;
class QAbstractButton;
class QTimer;

namespace sonexa::link {

class StatusDialog;

// The hidden link form "系统": owns the serial port, the receive side and the three link timers,
// and drives the link controller from them. It reports to the main window's status label and
// connect button (found by their object names), to the status dialog and in message boxes.
class LinkForm : public QWidget, public LinkView {
  Q_OBJECT

 public:
  LinkForm(ParameterImage& image, SelectionState& selection, DeviceStores& stores, QWidget* parent = nullptr);
  ~LinkForm() override;

  // Finds LinkLabel, LinkBtn (and UnLinkBtn, if there is one) in the main window, connects the
  // buttons and makes the window the owner of message boxes. A hidden log box "Memo2" and a label
  // "DeviceIDLabel", where the window has them, receive the diagnostic lines and the device identity.
  void attachMainWindow(QWidget* mainWindow);
  void setStatusDialog(StatusDialog* dialog);
  // Where the language comes from (true for Chinese); Chinese when unset.
  void setLanguageSource(std::function<bool()> chinese) { chinese_ = std::move(chinese); }
  // Receives message boxes instead of showing them (tests); unset shows a box with one OK button.
  void setMessageSink(std::function<void(const QString& text, const QString& caption)> sink) {
    messageSink_ = std::move(sink);
  }
  // Hidden diagnostic log and device identity label; the form keeps its own log until given one.
  void setDiagnosticLog(DiagnosticLog* log);
  void setDeviceIdentitySink(DeviceIdentitySink* sink) { dispatcher_.setDeviceIdentitySink(sink); }

  LinkController& controller() { return controller_; }
  WritePipeline& pipeline() { return controller_.pipeline(); }
  SerialLinkPort& port() { return port_; }
  FrameAssembler& assembler() { return assembler_; }
  const DiagnosticLines& ownLog() const { return ownLog_; }
  QTimer* timer1() const { return timer1_; }
  QTimer* timer2() const { return timer2_; }
  QTimer* holdTimer() const { return holdTimer_; }

  // The connect button's handler (also the start of the search when the main window first shows).
  void LinkBtnClick();
  // The main window is closing: the disconnect frame goes out (while online) before it returns.
  void closeRequest();
  // Re-applies every link text after a language switch.
  void languageChanged();

  // LinkView
  bool Chinese() const override;
  void SetStatusLabel(const std::string& caption, const std::string& hint) override;
  void SetStatusColour(Rgb colour) override;
  void SetLinkButtonLinked(bool linked) override;
  void ShowStatusDialog(const StatusDialogState& state) override;
  void ShowMessage(const std::string& text, const std::string& caption) override;
  void ShowMainWindow() override;

 private:
  void timerChanged(LinkTimer timer, bool running);

  ParameterImage& image_;
  DeviceStores& stores_;
  DiagnosticLines ownLog_;
  SerialLinkPort port_;
  FrameDispatcher dispatcher_;
  LinkController controller_;
  FrameAssembler assembler_;
  QTimer* timer1_ = nullptr;
  QTimer* timer2_ = nullptr;
  QTimer* holdTimer_ = nullptr;

  QPointer<QWidget> mainWindow_;
  QPointer<QLabel> linkLabel_;
  QPointer<QAbstractButton> linkBtn_;
  QPointer<StatusDialog> dialog_;
  std::unique_ptr<DiagnosticLog> windowLog_;
  std::unique_ptr<DeviceIdentitySink> windowIdentity_;
  std::function<bool()> chinese_;
  std::function<void(const QString&, const QString&)> messageSink_;
};

}  // namespace sonexa::link
