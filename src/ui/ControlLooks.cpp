// Looks of tabs, picture buttons and labels; see ControlLooks.h.
#include "ui/ControlLooks.h"

#include <QAbstractButton>
#include <QLabel>
#include <QToolButton>

#include "ui/ControlData.h"
#include "ui/Style.h"

namespace sonexa::ui {

// Turns a state passed in by the caller into the look of one widget or a whole group, and
// remembers nothing itself. Group functions restyle every member they are given on each call, so
// the previous choice needs no separate reset. A choice that matches no member leaves none of them
// shown as chosen.
void showSelectedTab(std::span<QToolButton* const> group, const QWidget* pressed) {
  for (QToolButton* tab : group) setTabSelected(tab, tab == pressed);
}

// Any nonzero state counts as down, so 2 also gives the Hint "1".
void showToggle(QWidget* button, int state) {
  if (!button) return;
  setHint(button, state != 0 ? QStringLiteral("1") : QStringLiteral("0"));
  setButtonLook(button, state != 0 ? ButtonLook::Down : ButtonLook::Up);
}

void showPhase(QWidget* button, int state) {
  if (auto* b = qobject_cast<QAbstractButton*>(button)) b->setText(QString());
  showToggle(button, state);
}

void showChosen(std::span<QToolButton* const> group, const QWidget* chosen) {
  for (QToolButton* b : group) setButtonLook(b, b == chosen ? ButtonLook::Down : ButtonLook::Latched);
}

// Here the Hint is the button's own place in the pair, 0 or 1, not its state as in showToggle.
// Both entries must be real buttons.
void showSwitch(std::span<QToolButton* const, 2> pair, int position) {
  for (int i = 0; i < 2; ++i) {
    setHint(pair[static_cast<std::size_t>(i)], QString::number(i));
    setButtonLook(pair[static_cast<std::size_t>(i)], i == position ? ButtonLook::Down : ButtonLook::Up);
  }
}

void showBandType(std::span<QWidget* const> labels, int position) {
  for (std::size_t k = 0; k < labels.size(); ++k) {
    auto* label = qobject_cast<QLabel*>(labels[k]);
    if (!label) continue;
    // Compared as signed numbers, so position -1 selects no label.
    const bool selected = static_cast<int>(k) == position;
    label->setProperty("selected", selected);
    setLookProperty(label, "typeLook", selected ? QStringLiteral("chosen") : QStringLiteral("other"));
  }
}

void showTrigger(std::span<QWidget* const> buttons, int position) {
  for (std::size_t k = 0; k < buttons.size(); ++k) {
    // Null entries are skipped but still counted, so position 2 means the third entry even when
    // the second is null.
    if (buttons[k])
      setButtonLook(buttons[k], static_cast<int>(k) == position ? ButtonLook::Down : ButtonLook::Up);
  }
}

void showBandNumberSelected(QWidget* label, bool selected) {
  if (!label) return;
  label->setProperty("selected", selected);
  setLookProperty(label, "numberLook", selected ? QStringLiteral("chosen") : QString());
}

void showCurrentBandEdit(QWidget* edit, bool current) {
  if (!edit) return;
  setLookProperty(edit, "band", current ? QStringLiteral("current") : QString());
}

}  // namespace sonexa::ui
