// The program's entry point: options (--port, --demo, --classic-pacing, --serve), font and style, then the Program and its event loop.
// --help is answered before QApplication exists, so it works without a display; SONEXA_PROBE in the
// environment prints the moments that scripts/measure.sh and the start benchmark time.

#include <QApplication>
#include <QCommandLineParser>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <memory>

#include <QHostAddress>
#include <QNetworkInterface>

#include "device/qt/SimulatorHost.h"
#include "model/Registers.h"
#include "link/qt/PacingChoice.h"
#include "remote/RemoteAccess.h"
#include "remote/qt/RemoteServer.h"
#include "remote/qt/RemoteToken.h"
#include "model/AppInfo.h"
#include "ui/AppFont.h"
#include "ui/MeasureProbe.h"
#include "ui/Program.h"
#include "ui/Style.h"
#include "ui/remote/RemoteDialog.h"

namespace {

void AddOptions(QCommandLineParser& parser) {
  parser.setApplicationDescription(QStringLiteral("Tuning and control of the PX471 audio processor."));
  parser.addHelpOption();
  parser.addOption({QStringLiteral("port"),
                    QStringLiteral("Also search serial port PATH, after the system's own ports (may be given "
                                   "more than once)."),
                    QStringLiteral("PATH")});
  parser.addOption({QStringLiteral("demo"),
                    QStringLiteral("Run a built-in simulated processor on a pseudo-terminal and connect "
                                   "straight to it (the system's serial ports are not searched).")});
  parser.addOption(sonexa::link::ClassicPacingOption());
  parser.addOption({QStringLiteral("serve"),
                    QStringLiteral("Also serve the network API and the page for phones on [ADDRESS:]PORT "
                                   "(127.0.0.1 unless an address is given; any other address needs the token "
                                   "shown in the remote dialog)."),
                    QStringLiteral("[ADDRESS:]PORT")});
}

// --serve: the network API beside the window, on the window's own model and link, and the remote dialog
// that says where to point a phone. Nothing (after a message) when it cannot start.
std::unique_ptr<sonexa::remote::RemoteServer> serve(sonexa::ui::Program& program, const QString& where) {
  std::string error;
  const std::optional<sonexa::remote::ListenAddress> listen =
      sonexa::remote::ParseListenAddress(where.toStdString(), &error);
  if (!listen) {
    std::fprintf(stderr, "sonexa: --serve: %s\n", error.c_str());
    return nullptr;
  }
  QString token;
  if (!listen->loopback) {
    QString tokenError;
    token = sonexa::remote::RemoteToken(nullptr, &tokenError);
    if (token.isEmpty()) {
      std::fprintf(stderr, "sonexa: --serve: %s\n", qPrintable(tokenError));
      return nullptr;
    }
  }
  auto server = std::make_unique<sonexa::remote::RemoteServer>(
      program.model, program.link.driver(),
      sonexa::remote::RemoteServerOptions{*listen, token.toStdString(), /*ownsStartupLock=*/false});
  QString startError;
  if (!server->start(&startError)) {
    std::fprintf(stderr, "sonexa: --serve: %s\n", qPrintable(startError));
    return nullptr;
  }
  // An address that means "every interface" is shown as one a phone can reach.
  QString url = server->url();
  const QHostAddress bound(QString::fromStdString(listen->host));
  if (bound == QHostAddress::AnyIPv4 || bound == QHostAddress::AnyIPv6) {
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
      if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()) {
        url = QStringLiteral("http://%1:%2/").arg(address.toString()).arg(server->port());
        break;
      }
    }
  }
  auto* dialog = new sonexa::ui::RemoteDialog(program.language, url, token, &program.window);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->show();
  return server;
}

// The marks of a measured run (SONEXA_PROBE): the window's first paint, the window complete (what its first
// frame starts has started: the port search, the audio input; a sheet not yet opened is built when it is
// first chosen), and the link online for the first time.
void reportMarks(QApplication& app, sonexa::ui::Program& program) {
  sonexa::probe::WhenFirstPainted(&program.window, [] { sonexa::probe::Mark("shown"); });
  // Connected after the program's own handler, so the mark follows what the first frame starts.
  QObject::connect(&program.window, &sonexa::ui::MainWindow::firstPainted, &app, [&app] {
    sonexa::probe::Mark("complete");
    if (sonexa::probe::QuitWhenShown()) app.quit();
  });
  // The link: "linking" when the processor has acknowledged the connect frame (the download starts),
  // "online" when the download is complete. With SONEXA_PROBE_PRESET=N the preset N
  // is loaded 1.5 s after that ("preset", the load sent) and "preset-shown" follows once the pages show it.
  auto* driver = &program.link.driver();
  auto phase = std::make_shared<int>(0);
  const int preset = qEnvironmentVariableIsSet("SONEXA_PROBE_PRESET") ? qEnvironmentVariableIntValue("SONEXA_PROBE_PRESET") : -1;
  QObject::connect(driver, &sonexa::link::LinkDriver::stepped, driver, [driver, phase, preset, &program] {
    sonexa::link::LinkController& link = driver->controller();
    if (*phase == 0 && link.Status() == sonexa::link::LinkStatus::Linking) {
      sonexa::probe::Mark("linking");
      *phase = 1;
    }
    if (*phase == 1 && link.Online()) {
      sonexa::probe::Mark("online");
      *phase = 2;
      if (preset < 0) return;
      QTimer::singleShot(1500, driver, [phase, preset, &program] {
        sonexa::probe::Mark("preset");
        *phase = 3;
        program.link.pipeline().SetParameter(sonexa::PresetRegister, preset);
      });
    }
    if (*phase == 3 && link.Online()) {
      *phase = 4;
      // The pages were refreshed from the new image before the link went online; the mark follows
      // the paint that shows them.
      QTimer::singleShot(0, driver, [] { sonexa::probe::Mark("preset-shown"); });
    }
  });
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
  QApplication::setDesktopFileName(QString::fromUtf8(sonexa::kDesktopEntryName));
  QCommandLineParser parser;
  AddOptions(parser);
  parser.process(app);  // unknown options end the program with a message
  sonexa::ui::applyApplicationFont(app);
  sonexa::ui::applyApplicationStyle(app);

  // The processor's memory, the texts it reports and the three windows, created in the start order:
  // main window, hidden link form, status dialog; the event loop follows. A sheet not shown at start is
  // built when it is first chosen.
  sonexa::ui::ProgramOptions options;
  options.buildSheetsWhenOpened = true;
  options.pacing = sonexa::link::ChoosePacing(parser.isSet(QStringLiteral("classic-pacing")));
  sonexa::ui::Program program(options);

  QStringList extraPorts = parser.values(QStringLiteral("port"));
  std::unique_ptr<sonexa::device::SimulatorHost> simulator;
  if (parser.isSet(QStringLiteral("demo"))) {
    // The demonstration's processor answers at the real line's speed.
    sonexa::device::SimulatorSettings settings;
    settings.baud = sonexa::device::kSimulatorLineBaud;
    simulator = std::make_unique<sonexa::device::SimulatorHost>(settings);
    if (simulator->start()) {
      // The demonstration connects straight to its own processor: it is tried first, and no system
      // port at all (--port paths given as well come after it).
      extraPorts.prepend(simulator->slavePath());
      program.link.serialPort().setListSystemPorts(false);
    } else {
      std::fprintf(stderr, "sonexa: the simulated processor could not start: %s\n",
                   qPrintable(simulator->errorString()));
    }
  }
  program.setExtraPorts(extraPorts);
  if (sonexa::probe::Enabled()) reportMarks(app, program);

  program.window.show();
  std::unique_ptr<sonexa::remote::RemoteServer> server;
  if (parser.isSet(QStringLiteral("serve"))) server = serve(program, parser.value(QStringLiteral("serve")));
  const int result = app.exec();
  server.reset();
  if (simulator) simulator->stop();
  return result;
}
