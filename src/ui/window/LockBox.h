// The start-up lock "FirstCheckGrop": a red-bordered box laid over the main window with a blinking
// request for the panel password, its edit and an OK button. It blinks only while shown.
#pragma once

#include <QObject>

#include "ui/window/WindowViews.h"

class QTimer;

namespace sonexa::ui {

class ControlRegistry;

class LockBox : public QObject {
  Q_OBJECT

 public:
  // Builds the hidden box under `window`.
  LockBox(ControlRegistry& registry, QWidget* window);
  const LockView& view() const { return view_; }
  // Centres the box in a window of this size.
  void centreIn(const QSize& windowSize);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void blink();

  LockView view_;
  QTimer* blinkTimer_ = nullptr;
};

}  // namespace sonexa::ui
