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
#include "ui/widgets/ClickLabel.h"
#include "ui/widgets/SpinButtons.h"

namespace sonexa::ui {

namespace {

QString Text(const std::string& s) {
  return QString::fromStdString(s);
}

QWidget* Create(const ControlSpec& spec, QWidget* parent) {
  switch (spec.type) {
    case ControlType::Edit: {
      auto* edit = new QLineEdit(parent);
      edit->setAlignment(Qt::AlignCenter);
      edit->setProperty("role", QStringLiteral("value"));
      if (spec.valueKind != 0) edit->setText(Text(RawToText(spec.valueKind, 0)));
      return edit;
    }
    case ControlType::ComboBox: {
      auto* box = new QComboBox(parent);
      for (const auto& item : ItemTexts(spec.items)) box->addItem(Text(item));
      box->setProperty(
          "role", spec.items == ItemList::BandType ? QStringLiteral("bandType") : QStringLiteral("choice"));
      return box;
    }
    case ControlType::TrackBar: {
      auto* bar = new QSlider(spec.vertical ? Qt::Vertical : Qt::Horizontal, parent);
      bar->setRange(spec.minimum, spec.maximum);
      bar->setValue(spec.minimum);
      bar->setPageStep(spec.vertical ? 5 : std::max(1, (spec.maximum - spec.minimum) / 10));
      bar->setProperty("role", spec.vertical ? QStringLiteral("gainBar") : QStringLiteral("level"));
      return bar;
    }
    case ControlType::ValuePane: {
      auto* pane = new QLabel(parent);
      pane->setAlignment(Qt::AlignCenter);
      pane->setProperty("role", QStringLiteral("pane"));
      pane->setText(spec.valueKind != 0 ? Text(RawToText(spec.valueKind, spec.minimum))
                                        : QString::number(spec.minimum));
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
      bar->setRange(spec.minimum, spec.maximum);
      bar->setPageStep(1);
      bar->setSingleStep(1);
      bar->setProperty("role", QStringLiteral("bandScroll"));
      return bar;
    }
  }
  return nullptr;
}

}  // namespace

QWidget* createControl(const ControlSpec& spec, QWidget* parent) {
  QWidget* control = Create(spec, parent);
  control->setObjectName(Text(spec.name));
  if (!spec.hint.empty()) setHint(control, Text(spec.hint));
  return control;
}

QWidget* createControl(const char* name, QWidget* parent) {
  const ControlSpec* spec = FindControlSpec(name);
  return spec ? createControl(*spec, parent) : nullptr;
}

QLabel* createCaption(QWidget* parent, const QString& name, const QString& chinese, const QString& english) {
  auto* label = new QLabel(chinese, parent);
  label->setObjectName(name);
  label->setProperty("role", QStringLiteral("rowCaption"));
  setHint(label, english);
  return label;
}

QGroupBox* createGroup(QWidget* parent, const QString& name, const QString& chinese, const QString& english) {
  auto* group = new QGroupBox(chinese, parent);
  group->setObjectName(name);
  group->setProperty("role", QStringLiteral("pageGroup"));
  setHint(group, english);
  return group;
}

}  // namespace sonexa::ui
