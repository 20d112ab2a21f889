// The running program: the model, the three windows (main window, hidden link form, status dialog) and
// one controller per concern, built and wired once here. The entry point and the end-to-end tests build
// exactly this object, so the tests exercise the real wiring.
//
// Controllers learn of changes from the model's change signal and are subscribed in this order, which is
// the order they act in: navigation (captions of the page), editing (wheel), refresh (fills the page and
// announces the states and the shown page), channel tools, right panel, presets, EQ text (import and
// export), graph (draws the shown page), access (the start-up lock after the page is shown).
//
// With buildSheetsWhenOpened the window shows with the sheets nobody sees yet still empty, and the port
// search waits for the first frame. A sheet gets its contents the first time it is chosen, before it is
// painted, and the start-up then runs again for its controls (bindings, handlers, texts, a refresh of
// every page), leaving the program as it would have been had everything been built first; a sheet that
// is never opened costs neither time nor memory.
#pragma once

#include <QStringList>
#include <filesystem>
#include <optional>

#include "ui/link/LinkForm.h"
#include "ui/link/StatusDialog.h"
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
#include "ui/compare/SetupSlotsController.h"
#include "ui/history/EditHistory.h"
#include "ui/language/LanguageController.h"
#include "ui/link/LinkPresenter.h"
#include "ui/measure/AutoEqController.h"
#include "ui/measure/MeasureController.h"
#include "ui/navigation/NavigationController.h"
#include "ui/panel/RightPanelController.h"
#include "ui/presets/PresetsAndFilesController.h"
#include "ui/refresh/RefreshController.h"
#include "ui/spectrum/SpectrumController.h"
#include "ui/tools/ChannelToolsController.h"
#include "ui/link/PortChoiceController.h"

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
  // Whether each sheet not shown at start is built when it is first chosen (as the program does, to come
  // up sooner and hold only what is used) instead of with the window.
  bool buildSheetsWhenOpened = false;
  // When a transfer's next step goes out: at the processor's answer, or classic on the sequencer's tick.
  link::Pacing pacing = link::Pacing::Tick;
};

class Program {
 public:
  explicit Program(const ProgramOptions& options = {});
  ~Program();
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
  LinkForm link;
  StatusDialog statusDialog;
  NavigationController navigation;
  EditController editor;
  RefreshController refresh;
  ChannelToolsController tools;
  RightPanelController panel;
  PresetsAndFilesController presets;
  EqTextController eqText;
  SpectrumController spectrum;
  MeasureController measure;
  GraphController graph;
  AccessController access;
  LanguageController languageSwitch;
  EditHistory history;
  PortChoiceController portChoice;
  SetupSlotsController setups;
  AutoEqController autoEq;

 private:
  // Runs once, when the main window is first shown.
  void startUp();
  // Handlers of the bound controls that have none yet.
  void attachControls();
  // The connect button's search, as the start-up starts it.
  void startSearch();
  // Sheets' controls exist now: their texts, and after the start-up their wiring and values.
  void onSheetsBuilt();

  ProgramOptions options_;
  bool started_ = false;
  bool searchPending_ = false;
};

}  // namespace sonexa::ui
