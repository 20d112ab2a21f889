// The application's style and dark palette, and the look setters; see Style.h.
// Controls are matched by objectName and dynamic property, so renaming a control can silently drop its look.

#include "ui/Style.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QWidget>

#include "ui/SonexaStyle.h"

namespace sonexa::ui {

void applyApplicationStyle(QApplication& app) {
  app.setStyle(new SonexaStyle);
  QPalette p;
  p.setColor(QPalette::Window, kWorkspace);
  p.setColor(QPalette::WindowText, QColor(220, 222, 226));
  // Edit boxes are light with dark text; the lists and the log take dark colours of their own.
  p.setColor(QPalette::Base, QColor(230, 230, 230));
  p.setColor(QPalette::AlternateBase, QColor(37, 38, 42));
  p.setColor(QPalette::Text, QColor(29, 30, 33));
  p.setColor(QPalette::Button, QColor(64, 67, 74));
  p.setColor(QPalette::ButtonText, QColor(232, 233, 235));
  p.setColor(QPalette::Highlight, kTabOrange);
  p.setColor(QPalette::HighlightedText, Qt::black);
  p.setColor(QPalette::ToolTipBase, QColor(31, 32, 35));
  p.setColor(QPalette::ToolTipText, QColor(232, 233, 235));
  p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(125, 128, 136));
  p.setColor(QPalette::Disabled, QPalette::Text, QColor(141, 144, 152));
  p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(125, 128, 136));
  app.setPalette(p);
}

bool applicationStyleApplied() {
  return qobject_cast<SonexaStyle*>(QApplication::style()) != nullptr;
}

void repolish(QWidget* widget) {
  if (!widget) return;
  QStyle* s = widget->style();
  s->unpolish(widget);
  s->polish(widget);
  widget->update();
}

bool setLookProperty(QWidget* widget, const char* name, const QVariant& value) {
  if (!widget || widget->property(name) == value) return false;
  widget->setProperty(name, value);
  // A widget not yet polished (never shown) takes its look from its properties when it first shows.
  if (widget->testAttribute(Qt::WA_WState_Polished)) repolish(widget);
  return true;
}

void setTabSelected(QWidget* tab, bool selected) {
  setLookProperty(tab, "selected", selected);
}

bool isTabSelected(const QWidget* tab) {
  return tab && tab->property("selected").toBool();
}

void setButtonLook(QWidget* button, ButtonLook look) {
  if (!button) return;
  const char* text = look == ButtonLook::Down ? "down" : look == ButtonLook::Latched ? "latched" : "up";
  setLookProperty(button, "look", QString::fromLatin1(text));
}

ButtonLook buttonLook(const QWidget* button) {
  const QString look = button ? button->property("look").toString() : QString();
  if (look == QLatin1String("down")) return ButtonLook::Down;
  if (look == QLatin1String("latched")) return ButtonLook::Latched;
  return ButtonLook::Up;
}

}  // namespace sonexa::ui
