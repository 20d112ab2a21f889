// The preset list and quick buttons; see PresetsController.h.
#include "ui/presets/PresetsController.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>

#include "model/Registers.h"
#include "presets/PresetNames.h"
#include "ui/Style.h"

namespace sonexa::ui {

// Keeps the preset list, the name edit and the quick buttons in step with the model, without
// loading or saving presets itself. A ShowingStates change leads to ShowCurrentPreset, which
// rebuilds the list, fills the name edit and sets the button looks; a choice by the user only
// updates the name edit.
PresetsController::PresetsController(ParameterModel& model, const RightPanelView& view, QObject* parent)
    : QObject(parent), model_(model), view_(view) {
  connect(view_.presetList, &QComboBox::activated, this, [this] { onPresetSelected(); });
  model_.Subscribe([this](const ModelChange& change) { onModelChanged(change); });
}

void PresetsController::onModelChanged(const ModelChange& change) {
  if (change.kind == ChangeKind::ShowingStates) ShowCurrentPreset();
}

void PresetsController::BuildModeList(int entry) {
  // Without the blocker, clearing and refilling would be reported to listeners as selection
  // changes.
  const QSignalBlocker blocker(view_.presetList);
  view_.presetList->clear();
  for (int k = 0; k < kPresetCount; ++k) {
    const std::string& name = model_.stores().PresetNames[static_cast<std::size_t>(k)];
    view_.presetList->addItem(QString::fromStdString(presets::PresetEntryText(k, name)));
  }
  // The first added item becomes current by itself, so an entry out of range has to reset the
  // index to -1.
  view_.presetList->setCurrentIndex(entry >= 0 && entry < kPresetCount ? entry : -1);
}

void PresetsController::onPresetSelected() {
  const int entry = view_.presetList->currentIndex();
  if (entry < 0) return;
  const std::string text = view_.presetList->currentText().toStdString();
  view_.presetName->setText(QString::fromStdString(presets::PresetNameFromEntry(entry, text)));
}

void PresetsController::ShowCurrentPreset() {
  const int current = model_.image().device(kControlBlock, AddressIndex(PresetRegister));
  BuildModeList(current);
  // The selection was made in code and emits no activated signal, so the name edit is updated by
  // this call.
  onPresetSelected();
  for (int i = 0; i < 4; ++i)
    setButtonLook(view_.userPresets[static_cast<std::size_t>(i)],
                  current == i ? ButtonLook::Down : ButtonLook::Up);
  // Factory buttons stand for entries 16 to 21; entry 18 presses the one at index 2.
  for (int i = 0; i < 6; ++i) {
    setButtonLook(view_.factoryPresets[static_cast<std::size_t>(i)],
                  current == 16 + i ? ButtonLook::Down : ButtonLook::Up);
  }
  // Entries 4 to 15 belong to this list, so entry 10 selects item 6.
  if (current > 3 && current < 16) {
    const QSignalBlocker blocker(view_.morePresets);
    view_.morePresets->setCurrentIndex(current - 4);
  }
}

}  // namespace sonexa::ui
