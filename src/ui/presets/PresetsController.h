// The processor's presets on the system sheet: the list of the 22 presets with their names, the current
// preset shown after every refresh, and the quick-load buttons.
#pragma once

#include <QObject>

#include "model/ParameterModel.h"
#include "ui/window/WindowViews.h"

namespace sonexa::ui {

class PresetsController : public QObject {
  Q_OBJECT

 public:
  PresetsController(ParameterModel& model, const RightPanelView& view, QObject* parent = nullptr);

  // Fills the preset list with the 22 entries ("3-KTV", "MF2-DISCO") and selects `entry`.
  void BuildModeList(int entry);
  // The list, the current preset and the quick buttons as the image holds them.
  void ShowCurrentPreset();
  // The name part of the selected entry into the name edit.
  void onPresetSelected();

 private:
  void onModelChanged(const ModelChange& change);

  ParameterModel& model_;
  RightPanelView view_;
};

}  // namespace sonexa::ui
