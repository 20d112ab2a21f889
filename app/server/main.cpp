// sonexa-server: the processor's network API and the page for phones without a window, on the same link,
// model and write path as the window and sonexa-cli. Runs until SIGINT or SIGTERM, then says goodbye to
// the processor with the disconnect frame.

#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "device/qt/SimulatorHost.h"
#include "link/LinkView.h"
#include "link/qt/LinkDriver.h"
#include "model/ParameterModel.h"
#include "remote/RemoteState.h"
#include "remote/ServerOptions.h"
#include "remote/qt/RemoteServer.h"
#include "remote/qt/RemoteToken.h"

using namespace sonexa;

namespace {

// What the link reports, as lines on standard error: the server has no window to show it in.
class ServerLinkView : public link::LinkView {
 public:
  void SetStatus(link::LinkStatus status) override {
    if (status == shown_) return;
    shown_ = status;
    std::fprintf(stderr, "sonexa-server: link %s\n", remote::LinkStateName(status).c_str());
  }
  void SetStatusColour(link::Rgb) override {}
  void SetLinkButtonLinked(bool) override {}
  void ShowStatusDialog(const link::StatusDialogState&) override {}
  void ShowMessage(link::LinkMessage message) override {
    const char* text = message == link::LinkMessage::LinkLost        ? "the link to the processor was lost"
                       : message == link::LinkMessage::ConnectFailed ? "no processor answered"
                                                                     : "the processor stored the preset";
    std::fprintf(stderr, "sonexa-server: %s\n", text);
  }
  void ShowMainWindow() override {}

 private:
  link::LinkStatus shown_ = link::LinkStatus::None;
};

int signalPipe[2] = {-1, -1};

void OnSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto parsed = remote::ParseServerOptions(args);
  if (const auto* error = std::get_if<remote::ServerUsageError>(&parsed)) {
    std::fprintf(stderr, "sonexa-server: %s (see sonexa-server --help)\n", error->message.c_str());
    return 2;
  }
  const remote::ServerOptions& options = std::get<remote::ServerOptions>(parsed);
  if (options.help) {
    std::fputs(remote::ServerHelpText().c_str(), stdout);
    return 0;
  }

  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("sonexa-server"));

  std::string token;
  if (!options.listen.loopback) {
    bool created = false;
    QString error;
    token = remote::RemoteToken(&created, &error).toStdString();
    if (token.empty()) {
      std::fprintf(stderr, "sonexa-server: %s\n", qPrintable(error));
      return 1;
    }
    // Shown once, when it is made; afterwards it is read from the settings file (owner only).
    if (created)
      std::printf("token: %s (kept in %s)\n", token.c_str(), qPrintable(remote::RemoteSettingsFile()));
    else
      std::printf("token: kept in %s\n", qPrintable(remote::RemoteSettingsFile()));
  }

  ParameterModel model;
  ServerLinkView view;
  link::LinkDriver driver(model, view);
  driver.controller().SetAutoReconnect(true);
  const char* fast = std::getenv("SONEXA_FAST_TIMERS");
  if (fast && std::string(fast) == "1") driver.setIntervals(200, 25, 10);
  driver.serialPort().setListSystemPorts(options.systemPorts);
  QStringList ports;
  for (const std::string& port : options.ports) ports.append(QString::fromStdString(port));

  std::unique_ptr<device::SimulatorHost> simulator;
  if (options.demo) {
    simulator = std::make_unique<device::SimulatorHost>();
    if (!simulator->start()) {
      std::fprintf(stderr, "sonexa-server: the simulated processor could not start: %s\n",
                   qPrintable(simulator->errorString()));
      return 1;
    }
    // The demonstration connects straight to its own processor: tried first, and no system port at all.
    ports.prepend(simulator->slavePath());
    driver.serialPort().setListSystemPorts(false);
  }
  driver.serialPort().setExtraPorts(ports);

  remote::RemoteServer server(model, driver, {options.listen, token, /*ownsStartupLock=*/true});
  QString error;
  if (!server.start(&error)) {
    std::fprintf(stderr, "sonexa-server: %s\n", qPrintable(error));
    return 1;
  }
  std::printf("listening on %s\n", qPrintable(server.url()));
  std::fflush(stdout);

  if (::pipe(signalPipe) == 0) {
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
  }

  driver.LinkBtnClick();
  const int result = app.exec();
  driver.closeRequest();
  driver.serialPort().Drain();
  if (simulator) simulator->stop();
  return result;
}
