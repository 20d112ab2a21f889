// The running program: the model, the three windows (main window, hidden link form, status dialog) and
// one controller per concern, built and wired once here. The entry point and the end-to-end tests build
// exactly this object, so the tests exercise the real wiring.
//
// Controllers learn of changes from the model's change signal and are subscribed in this order, which is
// the order they act in: navigation (captions of the page), editing (wheel), refresh (fills the page and
// announces the states and the shown page), channel tools, right panel, presets, EQ text (import and
// export), graph (draws the shown page), access (the start-up lock after the page is shown).
#pragma once

#include <QStringList>
#include <filesystem>
#include <optional>

#include "link/qt/LinkForm.h"
#include "link/qt/StatusDialog.h"
#include "model/ParameterModel.h"
#include "ui/ControlBinding.h"
#include "ui/Dialogs.h"
#include "ui/DragState.h"
#include "ui/LanguageTable.h"
#include "ui/MainWindow.h"
#include "ui/access/AccessController.h"
#include "ui/editing/EditController.h"
#include "ui/eqtext/EqTextController.h"
#include "ui/graph/GraphController.h"
#include "ui/language/LanguageController.h"
#include "ui/link/LinkPresenter.h"
#include "ui/navigation/NavigationController.h"
#include "ui/panel/RightPanelController.h"
#include "ui/presets/PresetsAndFilesController.h"
#include "ui/refresh/RefreshController.h"
#include "ui/spectrum/SpectrumController.h"
#include "ui/tools/ChannelToolsController.h"

namespace sonexa::ui {

struct ProgramOptions {
  // A port to drive instead of the serial ports (tests record the frames there).
  link::LinkPort* port = nullptr;
  // Whether the first show starts the port search, as the program does.
  bool searchAtStart = true;
  // Whether the audio input is opened for the spectrum, as the program does.
  bool captureAudio = true;
  // The folder of the parameter files; by default the user's data folder for an installed program, and
  // Mode/KMode beside the program when it runs from elsewhere and that folder is writable.
  std::optional<std::filesystem::path> fileFolder;
};

class Program {
 public:
  explicit Program(const ProgramOptions& options = {});
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Ports searched after the system's own (--port PATH, the built-in simulator's line).
  void setExtraPorts(const QStringList& ports) { link.serialPort().setExtraPorts(ports); }

  ParameterModel model;
  Language language;
  Dialogs dialogs;
  DragState drag;
  MainWindow window;
  ControlBinding binding;
  LinkPresenter presenter;
  link::LinkForm link;
  link::StatusDialog statusDialog;
  NavigationController navigation;
  EditController editor;
  RefreshController refresh;
  ChannelToolsController tools;
  RightPanelController panel;
  PresetsAndFilesController presets;
  EqTextController eqText;
  SpectrumController spectrum;
  GraphController graph;
  AccessController access;
  LanguageController languageSwitch;

 private:
  // Runs once, when the main window is first shown.
  void startUp();

  ProgramOptions options_;
};

}  // namespace sonexa::ui
