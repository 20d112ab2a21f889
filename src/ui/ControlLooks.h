// How the window shows the states its picture buttons, tabs and labels stand for. A state lives in the
// model or in the controller that owns it; these functions only make a widget show it (its look, and the
// "0"/"1" Hint that automation reads on two-state buttons).
#pragma once

#include <span>

class QWidget;
class QToolButton;

namespace sonexa::ui {

// Tabs of one group: the pressed one selected (white text on an opaque face), the others orange on a
// transparent face.
void showSelectedTab(std::span<QToolButton* const> group, const QWidget* pressed);
// A two-state picture button showing state 0 (up picture) or 1 (down picture).
void showToggle(QWidget* button, int state);
// A phase button: the same, with its caption cleared (the phase symbol says it all).
void showPhase(QWidget* button, int state);
// A group of picture buttons of which one is chosen: that one down, the others latched.
void showChosen(std::span<QToolButton* const> group, const QWidget* chosen);
// A two-way switch: the button at `position` down, the other up.
void showSwitch(std::span<QToolButton* const, 2> pair, int position);
// Band-type labels of one band: the label at `position` light with grey text, the others grey with white.
void showBandType(std::span<QWidget* const> labels, int position);
// Trigger buttons of one dynamic-EQ band: the one at `position` down, the others up.
void showTrigger(std::span<QWidget* const> buttons, int position);
// A band number label of the selected band stands out on an opaque face.
void showBandNumberSelected(QWidget* label, bool selected);
// The edit of the selected band is shown on a grey face.
void showCurrentBandEdit(QWidget* edit, bool current);

}  // namespace sonexa::ui
