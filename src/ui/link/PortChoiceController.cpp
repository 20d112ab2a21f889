// The port choice's menu, its remembered network ports and the address question; see
// PortChoiceController.h.
#include "ui/link/PortChoiceController.h"

#include <QActionGroup>
#include <QInputDialog>
#include <QMenu>
#include <QSettings>
#include <QToolButton>

#include "link/NetworkPortName.h"
#include "ui/Dialogs.h"
#include "ui/LanguageTable.h"
#include "ui/link/LinkForm.h"

namespace sonexa::ui {
namespace {

const QString kRecentKey = QStringLiteral("link/recentNetworkPorts");

}  // namespace

PortChoiceController::PortChoiceController(QToolButton& button, LinkForm& link, Language& language,
                                           Dialogs& dialogs)
    : button_(button), link_(link), language_(language), dialogs_(dialogs) {
  menu_ = new QMenu(&button_);
  menu_->setObjectName(QStringLiteral("PortChoiceMenu"));
  button_.setMenu(menu_);
  connect(menu_, &QMenu::aboutToShow, this, &PortChoiceController::fillMenu);
  fillMenu();
  refreshTexts();
}

QStringList PortChoiceController::recentPorts() const {
  QStringList ports;
  // Whatever the settings file holds, only well-formed network ports are offered.
  for (const QString& port : QSettings().value(kRecentKey).toStringList())
    if (link::ParseNetworkPortName(port.toStdString()) && !ports.contains(port)) ports.append(port);
  return ports.mid(0, kRecentPorts);
}

void PortChoiceController::remember(const QString& port) {
  QStringList ports = recentPorts();
  ports.removeAll(port);
  ports.prepend(port);
  QSettings().setValue(kRecentKey, ports.mid(0, kRecentPorts));
}

void PortChoiceController::choose(const QString& port) {
  if (link::IsNetworkPortName(port.toStdString())) remember(port);
  link_.serialPort().setChosenPort(port);
  refreshTexts();
  // A new choice is searched at once; an online link to the old one says goodbye first, and that port is
  // closed, so that the old processor's answer to the goodbye cannot count as an answer to the search.
  if (link_.controller().Online()) link_.UnlinkClick();
  link_.serialPort().Drain();
  link_.serialPort().Close();
  link_.LinkBtnClick();
}

void PortChoiceController::askForNetworkPort() {
  QInputDialog dialog(button_.window());
  dialog.setObjectName(QStringLiteral("NetworkPortDialog"));
  dialog.setWindowTitle(language_.text(UiText::PortNetwork).remove(QStringLiteral("...")));
  dialog.setLabelText(language_.text(UiText::PortNetworkPrompt));
  const QStringList recent = recentPorts();
  dialog.setTextValue(recent.isEmpty() ? QStringLiteral("tcp://") : recent.front());
  if (!dialogs_.confirm(dialog)) return;
  const QString typed = dialog.textValue().trimmed();
  std::string why;
  if (!link::ParseNetworkPortName(typed.toStdString(), &why)) {
    dialogs_.inform(language_.text(UiText::PortNotNetwork).arg(typed, QString::fromStdString(why)),
                    language_.text(UiText::CaptionNotice));
    return;
  }
  choose(typed);
}

void PortChoiceController::fillMenu() {
  menu_->clear();
  const QString chosen = link_.serialPort().chosenPort();
  auto* group = new QActionGroup(menu_);
  auto add = [&](const QString& text, const QString& port) {
    QAction* action = menu_->addAction(text);
    action->setCheckable(true);
    action->setChecked(port == chosen);
    action->setData(port);
    group->addAction(action);
    connect(action, &QAction::triggered, this, [this, port] { choose(port); });
  };
  add(language_.text(UiText::PortAutomatic), QString());
  QStringList ports = recentPorts();
  // A port chosen otherwise (not remembered) still shows as the choice.
  if (!chosen.isEmpty() && !ports.contains(chosen)) ports.prepend(chosen);
  if (!ports.isEmpty()) menu_->addSeparator();
  for (const QString& port : ports) add(port, port);
  menu_->addSeparator();
  QAction* ask = menu_->addAction(language_.text(UiText::PortNetwork));
  ask->setObjectName(QStringLiteral("NetworkPortAction"));
  connect(ask, &QAction::triggered, this, &PortChoiceController::askForNetworkPort);
}

void PortChoiceController::refreshTexts() {
  const QString chosen = link_.serialPort().chosenPort();
  // The caption names the device server by its address alone; the hint gives the whole port.
  QString caption = language_.text(UiText::PortSerial);
  if (const auto address = link::ParseNetworkPortName(chosen.toStdString()))
    caption = QStringLiteral("%1:%2").arg(QString::fromStdString(address->host)).arg(address->port);
  else if (!chosen.isEmpty())
    caption = chosen;
  button_.setText(button_.fontMetrics().elidedText(caption, Qt::ElideMiddle, button_.maximumWidth() - 20));
  button_.setToolTip(
      language_.text(UiText::PortChoiceHint).arg(chosen.isEmpty() ? language_.text(UiText::PortAutomatic) : chosen));
}

}  // namespace sonexa::ui
