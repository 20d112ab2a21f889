// Building and wiring the program, and its start-up when the main window first shows.
#include "ui/Program.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTimer>

#include "model/EqDefaults.h"
#include "presets/ParameterFolder.h"

namespace sonexa::ui {

Program::Program(const ProgramOptions& options)
    : presenter(window.views().pageBar, window.views().hidden, language, dialogs),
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
      graph(model, binding, editor, window, spectrum, drag),
      access(model, link.controller(), navigation, window.views(), language, dialogs),
      languageSwitch(model, language, window.controls(), window.views().pageBar, presenter),
      options_(options) {
  dialogs.setOwner(&window);
  presenter.attach(link, statusDialog);
  // A pulled cable or a processor switched off: the window keeps searching until it is back.
  link.controller().SetAutoReconnect(true);
  presenter.showMainWindow = [this] { window.show(); };
  QObject::connect(&window, &MainWindow::firstShown, &window, [this] { startUp(); });
  QObject::connect(&window, &MainWindow::closeRequested, &link, [this] { link.closeRequest(); });
  // The 10 ms tick: the graph first, then the spectrum (each rests while something is dragged).
  QObject::connect(&window, &MainWindow::tick, &spectrum, [this] { spectrum.onTick(); });
}

void Program::startUp() {
  binding.BuildBindings(window.controls(), model.image());
  editor.attach(&window);
  tools.attachPageButtons();
  panel.attachInputBoxes();
  graph.attachBandLabels();

  // Every channel's EQ starts flat in the image, without sending; every page shows it.
  ResetAllEqImages(model.image(), model.selection());
  model.Notify({ChangeKind::PageChanged, ChangeCause::Reset, -1, 0, kRefreshAll});

  if (options_.searchAtStart) {
    // A failing port or a missing port list must not stop the window from coming up.
    try {
      link.LinkBtnClick();
    } catch (...) {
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
  if (link.controller().FirstSyncState() != 2) navigation.onPageTabClicked(kTabMusic);
  window.timer1()->start();
  window.setWindowShown(true);
}

}  // namespace sonexa::ui
