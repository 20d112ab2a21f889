// Creates the widgets of the parameter map's controls and the bilingual captions and groups of the
// pages. Every widget it creates is registered in the window's control registry on the spot.
#pragma once

#include <QString>

#include "model/ParameterMap.h"

class QLabel;
class QGroupBox;
class QWidget;

namespace sonexa::ui {

class ControlRegistry;

// Creates the widget for a control of the parameter map under `parent`: its class follows the control
// type (edit QLineEdit, combo box QComboBox, track bar QSlider, value pane QLabel, spin buttons
// SpinButtons, label ClickLabel, buttons QToolButton, scroll bar QScrollBar), its objectName the map's name,
// its Hint, range and items the map's description. Value panes and edits start with the text of raw 0
// (the image is empty until the first download). Every control carries a "role" property for styling.
QWidget* createControl(ControlRegistry& registry, const sonexa::ControlInfo& info, QWidget* parent);
// The same, looked up by name; nullptr for a name the map does not describe.
QWidget* createControl(ControlRegistry& registry, const char* name, QWidget* parent);
QWidget* createControl(ControlRegistry& registry, const std::string& name, QWidget* parent);

// Gives a control built with these two wordings its text id from the language table, showing Chinese (the
// program starts in Chinese). An empty English text leaves the control in Chinese only.
void giveText(QWidget* control, const QString& chinese, const QString& english);
// A bilingual caption: the text id of its two wordings, Chinese shown.
QLabel* createCaption(ControlRegistry& registry, QWidget* parent, const QString& name, const QString& chinese,
                      const QString& english);
// A captioned group with the same bilingual rule for its title.
QGroupBox* createGroup(ControlRegistry& registry, QWidget* parent, const QString& name,
                       const QString& chinese, const QString& english);

}  // namespace sonexa::ui
