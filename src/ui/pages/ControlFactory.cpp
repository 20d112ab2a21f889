// Widget classes, roles and start texts of the map's controls; see ControlFactory.h.
#include "ui/pages/ControlFactory.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>
#include <algorithm>

#include "model/ValueEncoding.h"
#include "ui/ControlData.h"
#include "ui/ControlRegistry.h"
#include "ui/LanguageTable.h"
#include "ui/widgets/ClickLabel.h"
#include "ui/widgets/SpinButtons.h"

namespace sonexa::ui {

namespace {

QString Text(const std::string& s) {
  return QString::fromStdString(s);
}

// Picks the Qt class, the start value and the styling properties from the control type alone.
// Name, hint and registration follow in createControl, so nothing built here can be found by name
// yet.
QWidget* Create(const ControlInfo& info, QWidget* parent) {
  switch (info.type) {
    case ControlType::Edit: {
      auto* edit = new QLineEdit(parent);
      edit->setAlignment(Qt::AlignCenter);
      edit->setProperty("role", QStringLiteral("value"));
      // A kind of 0 means the edit has no value format, so it starts blank instead of showing the
      // text of raw 0.
      if (info.valueKind != 0) edit->setText(Text(RawToText(info.valueKind, 0)));
      return edit;
    }
    case ControlType::ComboBox: {
      auto* box = new QComboBox(parent);
      for (const auto& item : ItemTexts(info.items)) box->addItem(Text(item));
      box->setProperty(
          "role", info.items == ItemList::BandType ? QStringLiteral("bandType") : QStringLiteral("choice"));
      return box;
    }
    case ControlType::TrackBar: {
      auto* bar = new QSlider(info.vertical ? Qt::Vertical : Qt::Horizontal, parent);
      bar->setRange(info.minimum, info.maximum);
      bar->setValue(info.minimum);
      // A horizontal bar pages by a tenth of its range, at least 1: a range of 0 to 100 gives 10,
      // while 0 to 7 would round down to 0 and is raised to 1.
      bar->setPageStep(info.vertical ? 5 : std::max(1, (info.maximum - info.minimum) / 10));
      bar->setProperty("role", info.vertical ? QStringLiteral("gainBar") : QStringLiteral("level"));
      return bar;
    }
    case ControlType::ValuePane: {
      auto* pane = new QLabel(parent);
      pane->setAlignment(Qt::AlignCenter);
      pane->setProperty("role", QStringLiteral("pane"));
      // The pane starts at the raw minimum, where the slider also starts, so bar and pane agree
      // before any value arrives. Without a value kind the bare number is shown.
      pane->setText(info.valueKind != 0 ? Text(RawToText(info.valueKind, info.minimum))
                                        : QString::number(info.minimum));
      return pane;
    }
    case ControlType::SpinButtons: {
      auto* spin = new SpinButtons(Qt::Vertical, parent);
      return spin;
    }
    case ControlType::Label: {
      auto* label = new ClickLabel(QString(), parent);
      label->setAlignment(Qt::AlignCenter);
      return label;
    }
    case ControlType::BitmapButton: {
      auto* button = new QToolButton(parent);
      button->setProperty("role", QStringLiteral("toggle"));
      button->setProperty("bmp", true);
      button->setProperty("look", QStringLiteral("up"));
      // Neither a click nor the Tab key moves the keyboard focus to the button.
      button->setFocusPolicy(Qt::NoFocus);
      return button;
    }
    case ControlType::PushButton: {
      auto* button = new QToolButton(parent);
      button->setProperty("role", QStringLiteral("trigger"));
      button->setProperty("bmp", true);
      button->setProperty("look", QStringLiteral("up"));
      button->setFocusPolicy(Qt::NoFocus);
      return button;
    }
    case ControlType::ScrollBar: {
      auto* bar = new QScrollBar(Qt::Horizontal, parent);
      bar->setRange(info.minimum, info.maximum);
      // Page step and single step are both 1, so a click beside the handle moves the strip as far
      // as a click on an arrow.
      bar->setPageStep(1);
      bar->setSingleStep(1);
      bar->setProperty("role", QStringLiteral("bandScroll"));
      return bar;
    }
  }
  // Reached only by a type without a case above. createControl uses the result unchecked, so a new
  // control type needs its own case here.
  return nullptr;
}

}  // namespace

// The name is set before the widget is added, so the registry receives a control that already
// carries the name pages ask for.
QWidget* createControl(ControlRegistry& registry, const ControlInfo& info, QWidget* parent) {
  QWidget* control = Create(info, parent);
  control->setObjectName(Text(info.name));
  // The Hint shows the design-time data (a ValueKind, a role); the handlers read the binding tables.
  if (!info.hint.empty()) setHint(control, Text(info.hint));
  registry.add(control);
  return control;
}

// Both name overloads end in the ControlInfo overload, so a widget is registered exactly once
// whichever form is called.
QWidget* createControl(ControlRegistry& registry, const char* name, QWidget* parent) {
  const ControlInfo* info = FindControlInfo(name);
  return info ? createControl(registry, *info, parent) : nullptr;
}

QWidget* createControl(ControlRegistry& registry, const std::string& name, QWidget* parent) {
  return createControl(registry, name.c_str(), parent);
}

// An id from the language table wins over the two wordings. With neither an id nor an English text
// nothing is set, and the control keeps the text it was constructed with.
void giveText(QWidget* control, const QString& chinese, const QString& english) {
  const QString id = textIdOf(chinese, english);
  if (!id.isEmpty()) {
    setTextId(control, id, 1);
  } else if (!english.isEmpty()) {
    // A text the language table lacks still switches; the language tests name every such control.
    setBilingualText(control, chinese, english, 1);
  }
}

// The Chinese text goes to the constructor as well, so the caption is readable even when giveText
// sets nothing. The caller places the label.
QLabel* createCaption(ControlRegistry& registry, QWidget* parent, const QString& name, const QString& chinese,
                      const QString& english) {
  auto* label = new QLabel(chinese, parent);
  label->setObjectName(name);
  label->setProperty("role", QStringLiteral("rowCaption"));
  giveText(label, chinese, english);
  registry.add(label);
  return label;
}

// Works like createCaption, but for a frame. Callers set the geometry and the "titled" property
// afterwards.
QGroupBox* createGroup(ControlRegistry& registry, QWidget* parent, const QString& name,
                       const QString& chinese, const QString& english) {
  auto* group = new QGroupBox(chinese, parent);
  group->setObjectName(name);
  group->setProperty("role", QStringLiteral("pageGroup"));
  giveText(group, chinese, english);
  registry.add(group);
  return group;
}

}  // namespace sonexa::ui
