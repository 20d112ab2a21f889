// Passwords, the start-up lock and the hidden tab button; see AccessController.h.
#include "ui/access/AccessController.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTabWidget>
#include <QToolButton>

#include "link/FrameCodec.h"
#include "link/LinkController.h"
#include "model/PageSelection.h"
#include "model/Registers.h"
#include "ui/Dialogs.h"
#include "ui/LanguageTable.h"
#include "ui/navigation/NavigationController.h"

namespace sonexa::ui {

namespace {

constexpr int kSystemPasswordLength = 6;
constexpr int kPanelPasswordLength = 4;

// The keys a password field takes: digits, Backspace and Enter.
bool PasswordKey(const QKeyEvent* key) {
  // Enter and Backspace are told by key code because their text is a control character, not a
  // digit.
  if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
    return true;
  // Going by text rather than key code accepts the number pad's digits too. The size check comes
  // first because Shift alone gives an empty text, where at(0) would be out of range. Ctrl+V gives
  // no digit, so that shortcut is refused.
  const QString text = key->text();
  return text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9');
}

// Other keys that only move the cursor or the focus pass as they are.
bool NavigationKey(const QKeyEvent* key) {
  switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Delete:
    case Qt::Key_Escape:
      return true;
    default:
      return false;
  }
}

// The stored password must have the full length as well. With length 6, a stored password of five
// digits matches nothing, not even the same five digits, and an empty one never matches an empty
// field.
bool Matches(const QString& typed, const std::string& password, int length) {
  return static_cast<int>(password.size()) == length && typed.size() == length &&
         typed.toStdString() == password;
}

}  // namespace

QString AccessCode() {
  // Read at each call, so a changed setting counts at the next entry; the second argument applies
  // only while the key is not stored.
  return QSettings().value(QStringLiteral("access/code"), QStringLiteral("TUNERKEY527")).toString();
}

AccessController::AccessController(ParameterModel& model, link::LinkController& link,
                                   NavigationController& navigation, const WindowViews& views,
                                   const Language& language, Dialogs& dialogs, QObject* parent)
    : QObject(parent),
      model_(model),
      link_(link),
      navigation_(navigation),
      right_(views.right),
      lock_(views.lock),
      bar_(views.pageBar),
      sheets_(views.sheets),
      graph_(views.graph),
      language_(language),
      dialogs_(dialogs) {
  // The filter sees each key before the edit box does, which lets eventFilter() refuse it. The
  // access code box shares the filter but not the digits rule.
  for (QLineEdit* edit : {right_.systemPassword, right_.oldSystemPassword, right_.newSystemPassword,
                          right_.repeatSystemPassword, right_.oldPanelPassword, right_.newPanelPassword,
                          lock_.password, right_.accessCode})
    edit->installEventFilter(this);
  bar_.linkLabel->installEventFilter(this);
  connect(right_.systemPasswordOk, &QToolButton::clicked, this, [this] { onConfirmSystemPasswordClicked(); });
  connect(right_.panelPasswordOk, &QToolButton::clicked, this, [this] { onConfirmPanelPasswordClicked(); });
  connect(right_.panelPasswordChange, &QToolButton::clicked, this,
          [this] { onChangePanelPasswordClicked(); });
  connect(lock_.ok, &QToolButton::clicked, this, [this] { onUnlockClicked(); });
  model_.Subscribe([this](const ModelChange& change) { onModelChanged(change); });
}

bool AccessController::eventFilter(QObject* watched, QEvent* event) {
  // The label comes first and its events always pass on, so the key rules below concern edit boxes
  // only.
  if (watched == bar_.linkLabel) {
    if (event->type() == QEvent::MouseButtonDblClick) onStatusLabelDoubleClicked();
    return QObject::eventFilter(watched, event);
  }
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  // This box is handled before the digits check because its code may hold letters. Only Enter is
  // kept from the box.
  if (watched == right_.accessCode) {
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      onAccessCodeEntered();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }
  // Password fields take digits only.
  if (!PasswordKey(key)) return !NavigationKey(key);
  // The three system password fields run their check at each accepted key, while the start-up lock
  // and the user mode password wait for Enter. For the panel password fields the filter only
  // limits the keys; their buttons do the rest.
  if (watched == right_.oldSystemPassword || watched == right_.newSystemPassword ||
      watched == right_.repeatSystemPassword) {
    onSystemPasswordKey();
  } else if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
             watched == right_.systemPassword) {
    onConfirmSystemPasswordClicked();
  } else if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && watched == lock_.password) {
    onUnlockClicked();
  }
  return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------------------
// System password

void AccessController::onConfirmSystemPasswordClicked() {
  // Compared before the field is cleared, since clearing loses the typed text.
  const bool right =
      Matches(right_.systemPassword->text(), model_.stores().SystemPassword, kSystemPasswordLength);
  right_.systemPassword->clear();
  // A right password entered while offline ends here too, with no message and the group unchanged.
  if (right) {
    // The choice is unlocked only while the processor can take it.
    if (link_.Online()) right_.userModeGroup->setEnabled(true);
    return;
  }
  dialogs_.inform(language_.text(UiText::WrongPassword), language_.text(UiText::CaptionNotice));
}

// With the new and repeat fields disabled again, the next change has to start from the old
// password.
void AccessController::clearSystemPasswordFields() {
  right_.newSystemPassword->setEnabled(false);
  right_.repeatSystemPassword->setEnabled(false);
  right_.oldSystemPassword->clear();
  right_.newSystemPassword->clear();
  right_.repeatSystemPassword->clear();
}

void AccessController::onSystemPasswordKey() {
  // A reference into the model's stores, so the assignment below changes the stored password
  // itself.
  std::string& password = model_.stores().SystemPassword;
  // Called before the edit box takes the key, so the texts lack the digit just pressed. After the
  // sixth digit of the old password it takes one more key, such as Enter, to enable the new field.
  if (!link_.Online() || !Matches(right_.oldSystemPassword->text(), password, kSystemPasswordLength)) return;
  right_.newSystemPassword->setEnabled(true);
  const QString first = right_.newSystemPassword->text();
  const QString second = right_.repeatSystemPassword->text();
  if (first.size() == kSystemPasswordLength) right_.repeatSystemPassword->setEnabled(true);
  // Nothing is decided until both entries have six digits; five and six, for example, just wait
  // for more keys.
  if (first.size() != kSystemPasswordLength || second.size() != kSystemPasswordLength) return;
  if (first != second) {
    dialogs_.inform(language_.text(UiText::PasswordsDiffer), language_.text(UiText::CaptionNotice));
  } else if (first.toStdString() != password) {
    // Stored first, because the frame is encoded from the stored text. A new password equal to the
    // old one skips both steps.
    password = first.toStdString();
    link_.Send(EncodeTextWrite(SystemPasswordRegister, password));
  }
  // Reached whether the entries differed, were stored or equalled the old password, so each
  // finished attempt empties the fields.
  clearSystemPasswordFields();
}

// ---------------------------------------------------------------------------------------------------------
// Panel password and the start-up lock

void AccessController::onConfirmPanelPasswordClicked() {
  // A wrong entry leaves the field as typed and shows no message.
  if (!Matches(right_.oldPanelPassword->text(), model_.stores().PanelPassword, kPanelPasswordLength)) return;
  right_.newPanelPassword->setEnabled(true);
  right_.oldPanelPassword->clear();
}

void AccessController::onChangePanelPasswordClicked() {
  const QString typed = right_.newPanelPassword->text();
  if (typed.size() != kPanelPasswordLength) return;
  model_.stores().PanelPassword = typed.toStdString();
  link_.Send(EncodeTextWrite(PanelPasswordRegister, model_.stores().PanelPassword));
  // Disabled again so that another change needs the old password confirmed first.
  right_.newPanelPassword->setEnabled(false);
  right_.newPanelPassword->clear();
  right_.oldPanelPassword->clear();
}

void AccessController::onModelChanged(const ModelChange& change) {
  if (change.kind != ChangeKind::PageShown) return;
  // Once per connection, after its first download, while the panel lock is on.
  if (link_.FirstSyncState() == link::FirstSync::Downloaded && model_.image().view(kControlBlock, kPanelLockIndex) == 1)
    showStartupLock();
}

void AccessController::setLocked(bool locked) {
  // The page bar is not disabled here, only flagged as locked in the model; the pages, graph and
  // right sheets are disabled directly.
  model_.page().PageBarLocked = locked;
  lock_.group->setVisible(locked);
  sheets_.pages->setEnabled(!locked);
  graph_.panel->setEnabled(!locked);
  right_.sheets->setEnabled(!locked);
}

void AccessController::showStartupLock() {
  // Leaves the Downloaded state before switching the page, so a PageShown change raised by the
  // switch cannot start the lock a second time.
  link_.SetFirstSyncState(link::FirstSync::PanelShown);
  // The page is switched while PageBarLocked is not yet set by this lock.
  navigation_.onPageTabClicked(kTabMusic);
  setLocked(true);
  lock_.password->setFocus();
}

void AccessController::onUnlockClicked() {
  const bool right = Matches(lock_.password->text(), model_.stores().PanelPassword, kPanelPasswordLength);
  // Cleared for right and wrong entries alike; after a wrong one the lock stays up, ready for
  // another try.
  lock_.password->clear();
  if (!right) return;
  setLocked(false);
  dialogs_.inform(language_.text(UiText::Unlocked), language_.text(UiText::CaptionNotice));
}

// ---------------------------------------------------------------------------------------------------------
// The hidden tab button

void AccessController::onStatusLabelDoubleClicked() {
  right_.accessLabel->show();
  right_.accessCode->show();
  right_.accessCode->clear();
  right_.accessCode->setFocus();
}

void AccessController::onAccessCodeEntered() {
  const bool right = right_.accessCode->text() == AccessCode();
  // Set from the result both ways, so a wrong code also hides a tab revealed earlier. The label
  // and box then stay visible for another entry.
  model_.page().HiddenTabRevealed = right;
  bar_.pageTabs[kTabHiddenEq]->setVisible(right);
  if (right) {
    right_.accessLabel->hide();
    right_.accessCode->hide();
  }
}

}  // namespace sonexa::ui
