// Building and wiring the program, and its start-up when the main window first shows.
#include "ui/Program.h"

#include <QApplication>
#include <QStandardPaths>

#include "model/EqDefaults.h"
#include "model/ParameterMap.h"
#include "presets/ParameterFolder.h"

namespace sonexa::ui {

Program::Program(const ProgramOptions& options)
    : window(nullptr, options.buildSheetsWhenOpened),
      presenter(window.views().pageBar, window.views().hidden, language, dialogs),
      link(model, presenter, options.port),
      navigation(model, window.views().pageBar, window.views().sheets, window.views().pages,
                 window.views().hidden, language),
      editor(model, binding, link.pipeline(), window.views().pages, dialogs),
      refresh(model, binding, link.pipeline(), editor, window.views().pages),
      tools(model, binding, link.pipeline(), window.views().tools, window.views().sheets,
            window.views().pages, language),
      panel(model, binding, link.pipeline(), window, drag),
      presets(model, link.controller(), window.views().right, window.views().hidden, language, dialogs),
      eqText(model, link.controller(), window.views().tools, language, dialogs),
      spectrum(window.views().tools, window.views().graph, window.views().hidden, drag, language, dialogs,
               options.captureAudio),
      measure(window.views().tools, window.views().graph, language, dialogs, spectrum, &window),
      graph(model, binding, editor, window, spectrum, drag),
      access(model, link.controller(), navigation, window.views(), language, dialogs),
      languageSwitch(model, language, window.controls(), window.views().pageBar, presenter),
      history(model, link.controller(), navigation, binding, drag, language),
      portChoice(*window.views().portChoice, link, language, dialogs),
      setups(model, link.controller(), history, window.views().tools, window.views().pageBar,
             window.views().graph, language, dialogs),
      autoEq(model, history, measure, eqText, language, dialogs),
      options_(options) {
  dialogs.setOwner(&window);
  presenter.attach(link, statusDialog);
  // A pulled cable or a processor switched off: the window keeps searching until it is back.
  link.controller().SetAutoReconnect(true);
  link.driver().setPacing(options.pacing);
  presenter.showMainWindow = [this] { window.show(); };
  history.attachButtons(window.views().tools.undo, window.views().tools.redo, &window);
  QObject::connect(&languageSwitch, &LanguageController::languageChanged, &history,
                   [this] { history.updateButtons(); });
  // A setup saved as a parameter file into the files' folder shows in their list.
  setups.setFileFolder([this] { return presets.fileFolder(); });
  QObject::connect(&setups, &SetupSlotsController::fileSaved, &presets, [this] { presets.FillFileList(); });
  QObject::connect(&languageSwitch, &LanguageController::languageChanged, &setups, [this] {
    setups.retranslate();
    presets.retranslate();
  });
  QObject::connect(&refresh, &RefreshController::barShown, &panel, &RightPanelController::showVolumeBar);
  QObject::connect(&window, &MainWindow::firstShown, &window, [this] { startUp(); });
  QObject::connect(&window, &MainWindow::sheetsBuilt, &window, [this] { onSheetsBuilt(); });
  QObject::connect(&window, &MainWindow::firstPainted, &window, [this] {
    if (searchPending_) startSearch();
    // The audio input: once the window is on the screen.
    spectrum.openInput();
  });
  QObject::connect(&window, &MainWindow::closeRequested, &link, [this] { link.closeRequest(); });
  // The 10 ms tick: the graph first, then the spectrum (each rests while something is dragged). It runs
  // while either has work: curves or dragged values waiting, or the spectrum on.
  QObject::connect(&window, &MainWindow::tick, &spectrum, [this] { spectrum.onTick(); });
  window.setTickWanted([this] { return graph.wantsTicks() || spectrum.on(); });
  QObject::connect(&languageSwitch, &LanguageController::languageChanged, &portChoice,
                   [this] { portChoice.refreshTexts(); });
  QObject::connect(&spectrum, &SpectrumController::switchedOn, &window, [this] { window.wakeTicks(); });
  QObject::connect(&languageSwitch, &LanguageController::languageChanged, &measure,
                   [this] { measure.retranslate(); });
  QObject::connect(&languageSwitch, &LanguageController::languageChanged, &autoEq,
                   [this] { autoEq.retranslate(); });
}

Program::~Program() {
  // Closing the audio input runs the event loop once more; everything it may deliver still finds every
  // controller alive.
  spectrum.closeCapture();
}

void Program::attachControls() {
  editor.attach(&window);
  tools.attachPageButtons();
  panel.attachInputBoxes();
  graph.attachBandLabels();
}

void Program::startUp() {
  started_ = true;
  binding.BuildBindings(window.controls(), window.allSheetsBuilt());
  attachControls();

  // Every channel's EQ starts flat in the image and every low-pass filter open, without sending; every
  // page shows it.
  std::vector<WordValue> start = LowPassSeedWords();
  const std::vector<WordValue> flat = AllEqDefaultWords();
  start.insert(start.end(), flat.begin(), flat.end());
  model.storeGroup(start, ChangeCause::Startup);
  model.Notify({ChangeKind::PageChanged, ChangeCause::Reset, -1, 0, kRefreshAll});

  // The port search (listing the ports takes a while): at once, or, for a window that shows before its
  // sheets are built, when the first frame is on the screen.
  if (options_.searchAtStart) {
    if (!options_.buildSheetsWhenOpened) {
      startSearch();
    } else {
      searchPending_ = true;
    }
  }
  // The parameter files' folder and their list.
  presets.setFileFolder(
      options_.fileFolder
          ? *options_.fileFolder
          : presets::ChooseFileFolder(
                QCoreApplication::applicationDirPath().toStdString(),
                QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString()));
  presets.FillFileList();
  if (link.controller().FirstSyncState() != link::FirstSync::PanelShown) navigation.onPageTabClicked(kTabMusic);
  window.allowTicks();
  window.setWindowShown(true);
}

void Program::startSearch() {
  searchPending_ = false;
  // A failing port or a missing port list must not stop the window from coming up.
  try {
    link.LinkBtnClick();
  } catch (...) {
  }
}

void Program::onSheetsBuilt() {
  // The new sheets show the language of the moment: their texts by name, every text in the current
  // language, the fixed texts of the new controls.
  ControlRegistry added;
  for (QWidget* control : window.newestSheetControls()) added.add(control);
  giveNamedTexts(added, language.flag());
  applyLanguage(added, language.flag());
  applyFixedTexts(added, language.flag(), false);
  if (!started_) return;  // the start-up, still to come, finds a complete window

  // What the start-up did for the first controls, for all: bindings, handlers and the values of every
  // page, with the captions of the page shown.
  binding.ExtendBindings(window.controls(), window.allSheetsBuilt());
  attachControls();
  refresh.showNewControls(window.newestSheetControls());
  // The captions and looks that follow the page shown (the output page's channels), as a page change
  // shows them.
  model.Notify({ChangeKind::PageChanged, ChangeCause::Refresh, -1, 0, model.page().PageBlock});
}

}  // namespace sonexa::ui
