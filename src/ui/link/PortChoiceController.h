// The port choice beside the connect button: the search tries every serial port, or the one port the
// user names, typically a serial device server on the venue's network (tcp://HOST:PORT or
// rfc2217://HOST:PORT). The network ports used last are remembered in the settings and offered again.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QMenu;
class QToolButton;

namespace sonexa::ui {

class Dialogs;
class Language;
class LinkForm;

class PortChoiceController : public QObject {
  Q_OBJECT

 public:
  // How many network ports the menu remembers.
  static constexpr int kRecentPorts = 8;

  PortChoiceController(QToolButton& button, LinkForm& link, Language& language, Dialogs& dialogs);

  // Makes `port` the one the search tries (empty: every serial port again) and searches it at once,
  // ending an online link first. A network port goes to the front of the remembered ones.
  void choose(const QString& port);
  // Asks for a network port's address and chooses it; a text that is no such address is refused with a
  // message and changes nothing.
  void askForNetworkPort();
  // The remembered network ports, the one used last first.
  QStringList recentPorts() const;
  // The button's caption and hint in the current language.
  void refreshTexts();

 private:
  void fillMenu();
  void remember(const QString& port);

  QToolButton& button_;
  LinkForm& link_;
  Language& language_;
  Dialogs& dialogs_;
  QMenu* menu_ = nullptr;
};

}  // namespace sonexa::ui
