// Message boxes and questions of the window, in one place: every controller tells the user something
// through here, and tests take the texts (and give the answers) without a box on the screen.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QWidget;

namespace sonexa::ui {

class Dialogs {
 public:
  enum class Buttons { YesNo, OkCancel };

  void setOwner(QWidget* owner) { owner_ = owner; }

  // A box with one OK button. It does not block: the link's timers and the port go on behind it.
  void inform(const QString& text, const QString& caption);
  // A question; true for Yes or OK. It waits for the answer (the event loop keeps running meanwhile).
  bool ask(const QString& text, const QString& caption, Buttons buttons = Buttons::YesNo);

  // Tests: messages and questions go here instead of onto the screen.
  std::function<void(const QString& text, const QString& caption)> informSink;
  std::function<bool(const QString& text, const QString& caption)> askSink;

 private:
  QPointer<QWidget> owner_;
};

}  // namespace sonexa::ui
