// The style sheet text, the dark Fusion palette and the look setters; see Style.h.
// Controls are matched by objectName and dynamic property, so renaming a control can silently drop its look.

#include "ui/Style.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

static void registerSonexaResources() {
  Q_INIT_RESOURCE(sonexa);
}

namespace sonexa::ui {

void initUiResources() {
  static bool done = false;
  if (!done) {
    registerSonexaResources();
    done = true;
  }
}

QString applicationStyleSheet() {
  // Colours: workspace #2e3035, raised #383a40, deep #1f2023, lines #4a4d55, text #dcdee2, accent #f39800.
  return QStringLiteral(R"CSS(
QWidget#TForm1 { background: #2e3035; }
QToolTip { background: #1f2023; color: #e8e9eb; border: 1px solid #f39800; padding: 3px; }

/* Title strip */
QLabel[role="title"] { color: #ffffff; font-family: "Arial", "Nimbus Sans", "Liberation Sans"; font-size: 13px; font-weight: bold; background: transparent; }
QToolButton[window] { background: transparent; border: none; border-radius: 0px; padding: 0px; }
QToolButton[window]:hover { background: rgba(255,255,255,30); }
QToolButton[window]:pressed { background: rgba(255,255,255,55); }
QToolButton[window="close"]:hover { background: #d83b2d; }
QToolButton[window="close"]:pressed { background: #a82a20; }

/* Regions */
QFrame#RzGroupBox17 { background: #25272b; border: none; border-bottom: 1px solid #3d4047; }
QFrame#MaINGroupBox2 { background: #2e3035; border: none; }
QFrame#RzGroupBox2 { background: #383a40; border: none; border-left: 1px solid #1c1d20; }
QFrame#AdvPanel1 { background: #ffffff; border: 1px solid rgb(230,230,230); }
QFrame#AdvPanel2 { background: rgb(238,238,238); border: none; }
QTabWidget#FormPageItem > QWidget, QTabWidget#EffPageControl > QWidget { background: #2e3035; }
QTabWidget::pane { border: none; background: transparent; }
QStackedWidget { background: transparent; }

/* Tabs of the page bar and of the sub pages */
QToolButton[tab] { background: transparent; color: rgb(243,152,0); border: none; border-radius: 3px;
  padding: 2px 6px; font-size: 13px; }
QToolButton[tab]:hover { background: rgba(255,255,255,18); }
QToolButton[tab][selected="true"] { background: #4a4d55; color: #ffffff; border-bottom: 2px solid #f39800;
  border-bottom-left-radius: 0px; border-bottom-right-radius: 0px; }
QToolButton[tab="sub"] { font-size: 12px; padding: 2px 6px; }
QToolButton[tab="sub"][selected="true"] { border-bottom: none; border-left: 2px solid #f39800;
  border-top-left-radius: 0px; border-bottom-left-radius: 0px; border-bottom-right-radius: 3px; }
QToolButton[tab="lang"] { border: 1px solid #5b3c0a; }
QToolButton[tab="lang"][selected="true"] { border: 1px solid #f39800; }

/* Right-hand page control */
QTabWidget#AdvPageControl1::pane { border: none; border-top: 1px solid #4a4d55; background: #383a40; top: -1px; }
QTabWidget#AdvPageControl1 > QTabBar { qproperty-drawBase: 0; }
QTabWidget#AdvPageControl1 QTabBar::tab { background: transparent; color: rgb(243,152,0); border: none;
  padding: 5px 4px; margin-right: 1px; font-size: 12px; }
QTabWidget#AdvPageControl1 QTabBar::tab:hover { background: rgba(255,255,255,18); }
QTabWidget#AdvPageControl1 QTabBar::tab:selected { background: #4a4d55; color: #ffffff; border-bottom: 2px solid #f39800; }
QWidget#AdvTabSheet1, QWidget#AdvTabSheet2, QWidget#AdvTabSheet3 { background: #383a40; }

/* Labels and panes */
QLabel { background: transparent; }
QLabel[role="caption"] { color: #f3b34a; font-weight: bold; }
QLabel[role="note"] { color: #a8abb2; font-size: 11px; }
QLabel[role="warning"] { color: #ffb36b; font-size: 11px; }
QLabel[role="pane"] { background: #1c1d20; color: #ffb347; border: 1px solid #45484f; border-radius: 2px;
  padding: 0px 2px; font-family: "DejaVu Sans Mono", "Noto Sans Mono", monospace; font-size: 11px; }
QLabel[role="pane"]:disabled { color: #7d8088; }
QLabel[role="value"] { background: #f39800; color: #1c1d20; border-radius: 2px; font-weight: bold; padding: 0px 2px; }
QLabel[role="status"] { background: #eceef1; border: 1px solid #c9ccd2; border-radius: 3px; padding: 1px 6px; }
QLabel#EQPassLabel { color: rgba(243,152,0,210); background: rgba(255,255,255,170); border: 2px solid rgba(243,152,0,200);
  border-radius: 4px; font-size: 18px; font-weight: bold; padding: 2px 10px; }
QLabel[role="blink"] { color: #ffffff; background: #b3261e; border-radius: 2px; padding: 2px 6px; font-weight: bold; }
QLabel[role="blink"][dim="true"] { color: #ffd6d2; background: #6e1a15; }
QLabel[typeLook="chosen"] { background: white; color: rgb(128,128,128); }
QLabel[typeLook="other"] { background: rgb(128,128,128); color: white; }
QLabel[numberLook="chosen"] { background: rgb(243,152,0); color: rgb(28,29,32); }

/* Group boxes */
QGroupBox { border: 1px solid #4a4d55; border-radius: 4px; margin-top: 9px; padding-top: 4px; }
QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 8px; padding: 0px 3px; color: #f3b34a; }
QGroupBox::title:disabled { color: #7d8088; }
QGroupBox:disabled { border-color: #3f4148; }
QFrame[role="card"] { background: #313338; border: 1px solid #484b52; border-radius: 5px; }
QFrame[role="lockbox"] { background: #2a2b30; border: 2px solid #e0332a; border-radius: 6px; }

/* Edit boxes */
QLineEdit { background: rgb(230,230,230); color: #1d1e21; border: 1px solid #5a5d66; border-radius: 2px;
  padding: 0px 3px; selection-background-color: #f39800; selection-color: #000000; }
QLineEdit:focus { border: 1px solid #f39800; }
QLineEdit[band="current"] { background: rgb(200,200,200); }
QLineEdit:disabled { background: #4a4c52; color: #8d9098; border-color: #45484f; }

/* Combo boxes */
QComboBox { background: #1f2023; color: #e8e9eb; border: 1px solid #52555d; border-radius: 2px; padding: 0px 16px 0px 4px; min-height: 16px; }
QComboBox:hover { border-color: #f39800; }
QComboBox:disabled { color: #7d8088; border-color: #3f4148; }
QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; width: 14px; border: none; }
QComboBox::down-arrow { image: url(:/sonexa/arrow-down.svg); width: 9px; height: 9px; }
QComboBox::down-arrow:disabled { image: url(:/sonexa/arrow-down-disabled.svg); }
QComboBox[role="bandType"] { padding-left: 3px; padding-right: 0px; }
QComboBox[role="bandType"]::drop-down { width: 12px; }
QComboBox QAbstractItemView { background: #1f2023; color: #e8e9eb; border: 1px solid #f39800;
  selection-background-color: #f39800; selection-color: #000000; outline: 0; }

/* Track bars */
QSlider { background: transparent; }
QSlider::groove:horizontal { height: 4px; background: #17181b; border: 1px solid #0f1012; border-radius: 2px; }
QSlider::sub-page:horizontal { background: #f39800; border: 1px solid #b36f00; border-radius: 2px; }
QSlider::add-page:horizontal { background: #17181b; border: 1px solid #0f1012; border-radius: 2px; }
QSlider::handle:horizontal { width: 10px; margin: -6px 0px; border-radius: 2px;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f5f6, stop:1 #c3c6cc); border: 1px solid #202124; }
QSlider::groove:vertical { width: 4px; background: #17181b; border: 1px solid #0f1012; border-radius: 2px; }
QSlider::add-page:vertical { background: #f39800; border: 1px solid #b36f00; border-radius: 2px; }
QSlider::sub-page:vertical { background: #17181b; border: 1px solid #0f1012; border-radius: 2px; }
QSlider::handle:vertical { height: 10px; margin: 0px -6px; border-radius: 2px;
  background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #f4f5f6, stop:1 #c3c6cc); border: 1px solid #202124; }
QSlider::handle:hover { border: 1px solid #f39800; }
QSlider::sub-page:horizontal:disabled, QSlider::add-page:vertical:disabled { background: #5a5d66; border-color: #4a4d55; }
QSlider::handle:disabled { background: #70737b; border-color: #4a4d55; }

/* Scroll bars */
QScrollBar:horizontal { height: 10px; background: #232428; border: none; margin: 0px 12px; }
QScrollBar:vertical { width: 10px; background: #232428; border: none; margin: 12px 0px; }
QScrollBar::handle:horizontal { background: #5a5d66; border-radius: 3px; min-width: 24px; margin: 2px 0px; }
QScrollBar::handle:vertical { background: #5a5d66; border-radius: 3px; min-height: 24px; margin: 0px 2px; }
QScrollBar::handle:hover { background: #f39800; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QScrollBar::sub-line:horizontal { subcontrol-position: left; subcontrol-origin: margin; width: 12px; background: #2b2d31; border: none; }
QScrollBar::add-line:horizontal { subcontrol-position: right; subcontrol-origin: margin; width: 12px; background: #2b2d31; border: none; }
QScrollBar::sub-line:vertical { subcontrol-position: top; subcontrol-origin: margin; height: 12px; background: #2b2d31; border: none; }
QScrollBar::add-line:vertical { subcontrol-position: bottom; subcontrol-origin: margin; height: 12px; background: #2b2d31; border: none; }
QScrollBar::left-arrow:horizontal { image: url(:/sonexa/arrow-left.svg); width: 8px; height: 8px; }
QScrollBar::right-arrow:horizontal { image: url(:/sonexa/arrow-right.svg); width: 8px; height: 8px; }
QScrollBar::up-arrow:vertical { image: url(:/sonexa/arrow-up.svg); width: 8px; height: 8px; }
QScrollBar::down-arrow:vertical { image: url(:/sonexa/arrow-down.svg); width: 8px; height: 8px; }

/* Buttons */
QPushButton, QToolButton { color: #e8e9eb; border: 1px solid #55585f; border-radius: 3px; padding: 1px 6px;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4a4d55, stop:1 #3b3e45); }
QPushButton:hover, QToolButton:hover { border-color: #f39800; }
QPushButton:pressed, QToolButton:pressed { background: #2a2c31; }
QPushButton:disabled, QToolButton:disabled { color: #7d8088; border-color: #45484f; background: #36383d; }
QToolButton[look="down"] { color: #1c1d20; font-weight: bold; border: 1px solid #b36f00;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffb13b, stop:1 #f39800); }
QToolButton[look="down"]:disabled { color: #3a2a10; background: #9a6a22; border-color: #7a5418; }
QToolButton[look="latched"] { color: #f3b34a; border: 1px solid #6a4a14; background: #3a3328; }
QToolButton[role="radio"] { border-radius: 7px; padding: 0px; min-width: 12px; max-width: 12px; min-height: 12px; max-height: 12px;
  background: #1f2023; border: 1px solid #6a6d74; }
QToolButton[role="radio"][look="down"] { background: qradialgradient(cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5,
  stop:0 #ffd08a, stop:0.55 #f39800, stop:0.6 #1f2023, stop:1 #1f2023); border: 1px solid #f39800; }
QToolButton[role="radio"]:disabled { border-color: #4a4d55; }
QWidget[role="spin"] > QToolButton { padding: 0px; margin: 0px; min-width: 0px; min-height: 0px; }
QPushButton#LinkBtn { color: #1c1d20; font-weight: bold; border: 1px solid #b36f00; padding: 1px 12px;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffb13b, stop:1 #f39800); }
QPushButton#LinkBtn:hover { background: #ffbf5a; }
QPushButton#LinkBtn:pressed, QPushButton#LinkBtn:checked, QPushButton#LinkBtn[look="down"] {
  color: rgb(243,152,0); background: #1f2023; border-color: #f39800; }

/* Lists */
QTableWidget, QTableView { background: #1f2023; alternate-background-color: #25262a; color: #e8e9eb;
  gridline-color: #3a3c42; border: 1px solid #4a4d55; selection-background-color: #f39800; selection-color: #000000; }
QHeaderView::section { background: #2c2e33; color: #f3b34a; border: none; border-right: 1px solid #3a3c42;
  border-bottom: 1px solid #4a4d55; padding: 1px 4px; }
QPlainTextEdit { background: #1f2023; color: #dcdee2; border: 1px solid #4a4d55; }
)CSS");
}

void applyApplicationStyle(QApplication& app) {
  initUiResources();
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(fusion);
  QPalette p;
  p.setColor(QPalette::Window, kWorkspace);
  p.setColor(QPalette::WindowText, QColor(220, 222, 226));
  p.setColor(QPalette::Base, QColor(31, 32, 35));
  p.setColor(QPalette::AlternateBase, QColor(37, 38, 42));
  p.setColor(QPalette::Text, QColor(232, 233, 235));
  p.setColor(QPalette::Button, QColor(64, 67, 74));
  p.setColor(QPalette::ButtonText, QColor(232, 233, 235));
  p.setColor(QPalette::Highlight, kTabOrange);
  p.setColor(QPalette::HighlightedText, Qt::black);
  p.setColor(QPalette::ToolTipBase, QColor(31, 32, 35));
  p.setColor(QPalette::ToolTipText, QColor(232, 233, 235));
  p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(125, 128, 136));
  p.setColor(QPalette::Disabled, QPalette::Text, QColor(125, 128, 136));
  p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(125, 128, 136));
  app.setPalette(p);
  app.setStyleSheet(applicationStyleSheet());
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
