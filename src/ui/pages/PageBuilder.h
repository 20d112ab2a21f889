#pragma once

class QWidget;

namespace sonexa::ui {

// Fills the tab sheets of the main window's page control with their controls. The sheets are found by
// objectName under mainWindow; a sheet that is missing is skipped.
void buildPageContents(QWidget* mainWindow);

}  // namespace sonexa::ui
