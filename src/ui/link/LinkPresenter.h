// Shows what the link reports: the status label and its colour, the connect button's look, the status
// dialog, the link's message boxes, the hidden diagnostic log and the device identity, all in the
// language of the moment. It also wires the connect buttons to the link form.
#pragma once

#include <QObject>
#include <QPointer>

#include "link/DiagnosticLog.h"
#include "link/LinkView.h"
#include "ui/window/WindowViews.h"

namespace sonexa::ui {

class Dialogs;
class Language;
class LinkForm;
class StatusDialog;

class LinkPresenter : public QObject, public link::LinkView, public DiagnosticLog, public DeviceIdentitySink {
  Q_OBJECT

 public:
  LinkPresenter(const PageBarView& bar, const HiddenPartsView& hidden, const Language& language,
                Dialogs& dialogs, QObject* parent = nullptr);

  // The link form whose connect handlers the buttons run, and the status dialog it reports on. The
  // question about unsent changes, when the processor comes back, is asked from here too.
  void attach(LinkForm& form, StatusDialog& dialog);
  // The language changed: every text shown follows.
  void languageChanged();
  // Called when the link goes online; the main window shows (it may have been hidden behind the dialog).
  std::function<void()> showMainWindow;

  // link::LinkView
  void SetStatus(link::LinkStatus status) override;
  void SetStatusColour(link::Rgb colour) override;
  void SetLinkButtonLinked(bool linked) override;
  void ShowStatusDialog(const link::StatusDialogState& state) override;
  void ShowMessage(link::LinkMessage message) override;
  void ShowMainWindow() override;
  bool AsksUnsentChanges() const override { return true; }
  void AskUnsentChanges() override;
  // DiagnosticLog
  void appendLine(const std::string& line) override;
  // DeviceIdentitySink
  void showDeviceIdentity(const std::string& hexText) override;

  link::LinkStatus status() const { return status_; }

 private:
  void applyDialogTexts();
  void askUnsentChangesNow();

  PageBarView bar_;
  HiddenPartsView hidden_;
  const Language& language_;
  Dialogs& dialogs_;
  QPointer<StatusDialog> dialog_;
  QPointer<LinkForm> form_;
  link::LinkStatus status_ = link::LinkStatus::None;
  bool linked_ = false;
  link::StatusDialogState dialogState_;
};

}  // namespace sonexa::ui
