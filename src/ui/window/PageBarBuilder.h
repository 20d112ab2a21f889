// Builds the centre of the main window: the page bar (ten page tabs, the language button, the status
// label and the connect buttons), the page sheets with the effect and hidden-EQ sub tabs, and the graph
// panel with the channel tools on its tool strip. Every control is registered as it is created.
#pragma once

#include "ui/window/WindowViews.h"

class QWidget;

namespace sonexa::ui {

class ControlRegistry;

inline constexpr int kSubTabColumn = 72;  // width of the sub-tab column of the effect and hidden-EQ sheets

PageBarView buildPageBar(ControlRegistry& registry, QWidget* bar);
// The sheets of FormPageItem, the effect sheet's own page control and both sub-tab columns.
PageSheetsView buildPageSheets(ControlRegistry& registry, QWidget* centre, int pageAreaHeight);
// The channel tools on the graph panel's tool strip.
ChannelToolsView buildChannelTools(ControlRegistry& registry, QWidget* strip);

}  // namespace sonexa::ui
