#pragma once

#include <QString>

#include "model/ParameterMap.h"

class QLabel;
class QGroupBox;
class QWidget;

namespace sonexa::ui {

// Creates the widget for a control of the parameter map under `parent`: its class follows the control
// type (edit QLineEdit, combo box QComboBox, track bar QSlider, value pane QLabel, spin buttons
// SpinButtons, label ClickLabel, buttons QToolButton, scroll bar QScrollBar), its objectName the map's name,
// its Hint, range and items the map's description. Value panes and edits start with the text of raw 0
// (the image is empty until the first download). Every control carries a "role" property for styling.
QWidget* createControl(const sonexa::ControlInfo& info, QWidget* parent);
// The same, looked up by name; nullptr for a name the map does not describe.
QWidget* createControl(const char* name, QWidget* parent);

// A bilingual caption: Chinese text shown (the program starts in Chinese), the English text kept in the
// Hint for the language switch.
QLabel* createCaption(QWidget* parent, const QString& name, const QString& chinese, const QString& english);
// A captioned group with the same bilingual rule for its title.
QGroupBox* createGroup(QWidget* parent, const QString& name, const QString& chinese, const QString& english);

}  // namespace sonexa::ui
