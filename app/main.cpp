#include <QApplication>
#include <QCommandLineParser>
#include <QStringList>
#include <cstdio>
#include <memory>

#include "device/qt/SimulatorHost.h"
#include "link/DeviceStores.h"
#include "link/qt/LinkForm.h"
#include "link/qt/StatusDialog.h"
#include "model/AppInfo.h"
#include "model/ParameterImage.h"
#include "ui/AppFont.h"
#include "ui/ControlBinding.h"
#include "ui/MainWindow.h"
#include "ui/editing/EditController.h"
#include "ui/navigation/PageController.h"

namespace {

void AddOptions(QCommandLineParser& parser) {
  parser.setApplicationDescription(QStringLiteral("Tuning and control of the PX471 audio processor."));
  parser.addHelpOption();
  parser.addOption({QStringLiteral("port"),
                    QStringLiteral("Also search serial port PATH, after the system's own ports (may be given "
                                   "more than once)."),
                    QStringLiteral("PATH")});
  parser.addOption(
      {QStringLiteral("demo"),
       QStringLiteral("Run a built-in simulated processor on a pseudo-terminal and connect to it.")});
}

}  // namespace

int main(int argc, char** argv) {
  // Help is answered before the window system is touched, so that it works without a display.
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (arg == QLatin1String("-h") || arg == QLatin1String("--help") || arg == QLatin1String("-?")) {
      QCommandLineParser help;
      AddOptions(help);
      QString text = help.helpText();
      text.replace(QStringLiteral("<executable_name>"), QStringLiteral("sonexa"));
      std::fputs(qPrintable(text), stdout);
      return 0;
    }
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(sonexa::kApplicationTitle));
  QApplication::setApplicationDisplayName(QString::fromUtf8(sonexa::kApplicationTitle));
  QCommandLineParser parser;
  AddOptions(parser);
  parser.process(app);  // unknown options end the program with a message
  sonexa::ui::applyApplicationFont(app);

  // The processor's memory, the texts it reports and the control bindings live as long as the program.
  sonexa::ParameterImage image;
  sonexa::DeviceStores stores;
  sonexa::ui::ControlBinding binding;

  // Start order: main window, hidden link form, status dialog, then the event loop. The page controller
  // owns the channel selection that the link and the address transforms read.
  sonexa::ui::MainWindow mainWindow;
  sonexa::ui::PageController pages(mainWindow, image, binding);
  sonexa::link::LinkForm linkForm(image, pages.selection(), stores);
  sonexa::link::StatusDialog statusDialog;
  linkForm.attachMainWindow(&mainWindow);
  linkForm.setStatusDialog(&statusDialog);
  linkForm.setLanguageSource([&mainWindow] { return mainWindow.LanguageFlag() == 1; });

  // Editing and page navigation; a finished download or upload refreshes every page.
  sonexa::link::WritePipeline& pipeline = linkForm.pipeline();
  sonexa::ui::EditController editor(binding, image, pages.selection(), pipeline);
  pages.hooks.suppressSend = [&pipeline] { return pipeline.SuppressSend(); };
  pages.hooks.setSuppressSend = [&pipeline](bool suppress) { pipeline.SetSuppressSend(suppress); };
  pages.setEditController(&editor);
  pages.install();
  linkForm.controller().hooks.transferComplete = [&pages] { pages.TransferComplete(); };
  mainWindow.firstSyncState = [&linkForm] { return linkForm.controller().FirstSyncState(); };
  mainWindow.linkOnline = [&linkForm] { return linkForm.controller().Online(); };
  QObject::connect(&mainWindow, &sonexa::ui::MainWindow::languageChanged, &linkForm,
                   [&linkForm] { linkForm.languageChanged(); });

  QStringList extraPorts = parser.values(QStringLiteral("port"));
  std::unique_ptr<sonexa::device::SimulatorHost> simulator;
  if (parser.isSet(QStringLiteral("demo"))) {
    simulator = std::make_unique<sonexa::device::SimulatorHost>();
    if (simulator->start()) {
      extraPorts.append(simulator->slavePath());
    } else {
      std::fprintf(stderr, "sonexa: the simulated processor could not start: %s\n",
                   qPrintable(simulator->errorString()));
    }
  }
  linkForm.port().setExtraPorts(extraPorts);

  mainWindow.linkStart = [&linkForm] { linkForm.LinkBtnClick(); };
  QObject::connect(&mainWindow, &sonexa::ui::MainWindow::closeRequested, &linkForm,
                   [&linkForm] { linkForm.closeRequest(); });

  mainWindow.show();
  const int result = app.exec();
  if (simulator) simulator->stop();
  return result;
}
