// Builds the right-hand settings panel: the page control AdvPageControl1 with the sheets "主音量" (current
// volumes and their limit marks), "音量控制" (start and maximum volumes, volume follow, panel lock and its
// password) and "系统设定" (user or administrator mode, system password, device presets and parameter
// files). Every control is registered as it is created.
#pragma once

#include "ui/window/WindowViews.h"

class QWidget;

namespace sonexa::ui {

class ControlRegistry;

RightPanelView buildRightPanel(ControlRegistry& registry, QWidget* rightGroup);

}  // namespace sonexa::ui
