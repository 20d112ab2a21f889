// Passwords and locks: the system password that unlocks the user/administrator choice, changing the system
// and the panel password (sent to the processor as text), the start-up panel lock shown once per
// connection until the panel password is entered, and the hidden tab button revealed by the access code
// typed after a double click on the status label. Passwords are compared exactly, length included, and are
// never logged or shown.
#pragma once

#include <QObject>
#include <QString>

#include "model/ParameterModel.h"
#include "ui/window/WindowViews.h"

class QLineEdit;

namespace sonexa::link {
class LinkController;
}

namespace sonexa::ui {

class Dialogs;
class Language;
class NavigationController;

// The access code that reveals the hidden tab: a setting ("access/code") whose default is the code the
// processor's installers know.
QString AccessCode();

class AccessController : public QObject {
  Q_OBJECT

 public:
  AccessController(ParameterModel& model, link::LinkController& link, NavigationController& navigation,
                   const WindowViews& views, const Language& language, Dialogs& dialogs,
                   QObject* parent = nullptr);

  void onConfirmSystemPasswordClicked();
  // A key typed in one of the three system password fields (old, new, repeat), seen before the field
  // takes it: the checks act on the text as it was, so they take effect at the key after the last digit.
  void onSystemPasswordKey();
  void onConfirmPanelPasswordClicked();
  void onChangePanelPasswordClicked();
  void onUnlockClicked();
  void onStatusLabelDoubleClicked();
  void onAccessCodeEntered();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void onModelChanged(const ModelChange& change);
  void showStartupLock();
  void clearSystemPasswordFields();
  void setLocked(bool locked);

  ParameterModel& model_;
  link::LinkController& link_;
  NavigationController& navigation_;
  RightPanelView right_;
  LockView lock_;
  PageBarView bar_;
  PageSheetsView sheets_;
  GraphPanelView graph_;
  const Language& language_;
  Dialogs& dialogs_;
};

}  // namespace sonexa::ui
