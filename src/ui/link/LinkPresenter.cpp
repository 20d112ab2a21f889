// The link's status label, connect button, status dialog and messages; see LinkPresenter.h.
#include "ui/link/LinkPresenter.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "ui/link/LinkForm.h"
#include "ui/link/StatusDialog.h"
#include "ui/ControlData.h"
#include "ui/Dialogs.h"
#include "ui/LanguageTable.h"
#include "ui/Style.h"

namespace sonexa::ui {

// Turns what the link reports into label text, button looks, dialog content and message boxes, in
// the language of the moment. The form calls in through the LinkView, log and identity interfaces,
// and attach() joins the buttons to the form. The last status, linked flag and dialog state are
// kept, so languageChanged() can show them again without asking the link. Until attach() has run
// there is no dialog or form, and the code that uses them checks for that.
LinkPresenter::LinkPresenter(const PageBarView& bar, const HiddenPartsView& hidden, const Language& language,
                             Dialogs& dialogs, QObject* parent)
    : QObject(parent), bar_(bar), hidden_(hidden), language_(language), dialogs_(dialogs) {}

// Meant to run once per form: a second call would connect the buttons again and each click would
// then run its handler twice. The dialog pointer is set first because applyDialogTexts() does
// nothing without it.
void LinkPresenter::attach(LinkForm& form, StatusDialog& dialog) {
  dialog_ = &dialog;
  form_ = &form;
  applyDialogTexts();
  form.setDiagnosticLog(this);
  form.setDeviceIdentitySink(this);
  connect(bar_.linkButton, &QPushButton::clicked, &form, [&form] { form.LinkBtnClick(); });
  connect(bar_.unlinkButton, &QPushButton::clicked, &form, [&form] { form.UnlinkClick(); });
}

void LinkPresenter::AskUnsentChanges() {
  // The question waits for the user in an event loop of its own; it is asked after the link's tick has
  // returned, never from inside it.
  QTimer::singleShot(0, this, [this] { askUnsentChangesNow(); });
}

void LinkPresenter::askUnsentChangesNow() {
  const bool upload =
      dialogs_.ask(language_.text(UiText::UnsentChangesQuestion), language_.text(UiText::CaptionConfirm));
  // The form may have been destroyed while the question was open; the QPointer is then null and
  // the answer is dropped. A yes uploads, anything else downloads.
  if (form_) form_->answerUnsentChanges(upload ? link::SyncDirection::Upload : link::SyncDirection::Download);
}

void LinkPresenter::applyDialogTexts() {
  if (dialog_)
    dialog_->setTexts(language_.text(UiText::DialogCaption), language_.text(UiText::DialogWarning));
}

void LinkPresenter::languageChanged() {
  applyDialogTexts();
  // With no status reported yet the label keeps the text it has.
  if (status_ != link::LinkStatus::None) SetStatus(status_);
  SetLinkButtonLinked(linked_);
  // Comes after SetStatus(), since the dialog copies the caption the label has just been given.
  if (dialog_ && status_ != link::LinkStatus::None) dialog_->apply(bar_.linkLabel->text(), dialogState_);
}

void LinkPresenter::SetStatus(link::LinkStatus status) {
  status_ = status;
  const UiText text = statusText(status);
  bar_.linkLabel->setText(language_.text(text));
  // The other language's text rides along as the label's Hint, as on every bilingual control.
  setHint(bar_.linkLabel, language_.otherText(text));
}

void LinkPresenter::SetStatusColour(link::Rgb colour) {
  const QColor c(colour.r, colour.g, colour.b);
  QPalette palette = bar_.linkLabel->palette();
  palette.setColor(QPalette::WindowText, c);
  bar_.linkLabel->setPalette(palette);
}

void LinkPresenter::SetLinkButtonLinked(bool linked) {
  linked_ = linked;
  QPushButton* button = bar_.linkButton;
  const UiText text = linked ? UiText::LinkButtonLinked : UiText::LinkButtonUnlinked;
  button->setText(language_.text(text));
  setHint(button, language_.otherText(text));
  QPalette palette = button->palette();
  palette.setColor(QPalette::ButtonText, linked ? kTabOrange : QColor(0, 0, 0));
  button->setPalette(palette);
  // The pressed picture: the style draws buttons whose "look" is "down" pressed.
  setButtonLook(button, linked ? ButtonLook::Down : ButtonLook::Up);
}

void LinkPresenter::ShowStatusDialog(const link::StatusDialogState& state) {
  // Kept even without a dialog, so that a language change can repeat the port, percentage and
  // visibility last reported.
  dialogState_ = state;
  if (dialog_) dialog_->apply(language_.text(statusText(state.status)), state);
}

void LinkPresenter::ShowMessage(link::LinkMessage message) {
  dialogs_.inform(language_.text(messageText(message)), language_.text(UiText::CaptionNotice));
}

void LinkPresenter::ShowMainWindow() {
  // The callback is optional; calling an empty std::function would throw.
  if (showMainWindow) showMainWindow();
}

void LinkPresenter::appendLine(const std::string& line) {
  if (hidden_.diagnosticLog) hidden_.diagnosticLog->appendPlainText(QString::fromStdString(line));
}

void LinkPresenter::showDeviceIdentity(const std::string& hexText) {
  if (hidden_.deviceId) hidden_.deviceId->setText(QString::fromStdString(hexText));
}

}  // namespace sonexa::ui
