// sonexa-sim: a simulated processor on a pseudo-terminal or on TCP (as behind a serial device server), for
// demonstrations, training and tests.

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <string>
#include <vector>

#include "device/SimulatorOptions.h"
#include "device/StateFile.h"
#include "device/qt/SimulatorHost.h"
#include "link/FrameCodec.h"

using namespace sonexa::device;

namespace {

// Written at [1] by the signal handler and read at [0] by the event loop. Global because a signal
// handler receives nothing but the signal's number.
int signalPipe[2] = {-1, -1};

void OnSignal(int) {
  // Only write() is called here, since it is allowed inside a signal handler while Qt's functions
  // are not. The byte wakes the event loop, which does the quitting.
  const char c = 1;
  [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &c, 1);
}

// Lets SIGINT and SIGTERM end the event loop in an orderly way, so the state is saved.
bool QuitOnSignals(QCoreApplication& app) {
  // On failure no handler has been installed yet, so the signals keep their default effect and the
  // caller prints a warning.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return false;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
    char c;
    // Takes the byte out again; left unread, it would keep the descriptor readable and the
    // notifier firing.
    [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], &c, 1);
    app.quit();
  });
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  // Lets restartable system calls interrupted by the signal carry on instead of failing with
  // EINTR.
  sa.sa_flags = SA_RESTART;
  return ::sigaction(SIGINT, &sa, nullptr) == 0 && ::sigaction(SIGTERM, &sa, nullptr) == 0;
}

// Goes to stderr, as the other reports do, so that stdout carries just the address in a normal
// run.
void PrintSummary(const ProcessorCounters& c) {
  std::fprintf(stderr,
               "sonexa-sim: %d frames received, %d accepted; %d checksum errors, %d malformed, %d unknown "
               "addresses, %d stray bytes; %d acknowledgements sent (%d dropped), %d data frames sent (%d "
               "corrupted)\n",
               c.framesReceived, c.framesAccepted, c.checksumErrors, c.malformedFrames, c.unknownAddresses,
               c.strayBytes, c.acksSent, c.acksDropped, c.dataFramesSent, c.framesCorrupted);
}

}  // namespace

// Loads the state, opens the line, runs until a signal, then stops and saves. Status 1 is a bad
// command line, 2 a start that failed, 3 a state that could not be saved.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("sonexa-sim");
  // Caught from the start, so that even an early interruption still saves the state.
  if (!QuitOnSignals(app))
    std::fprintf(stderr, "sonexa-sim: signals not caught; state is saved only on a clean exit\n");

  std::vector<std::string> args(argv + 1, argv + argc);
  SimulatorOptions options;
  std::string error;
  if (!ParseSimulatorOptions(args, options, error)) {
    std::fprintf(stderr, "sonexa-sim: %s\n", error.c_str());
    return 1;
  }
  if (options.help) {
    std::fputs(SimulatorHelpText().c_str(), stdout);
    return 0;
  }

  SimulatorHost host(options.settings);
  if (!options.statePath.empty()) {
    ProcessorState state;
    // Done before the line is opened, so a client never meets the processor without its loaded
    // state. A missing file is normal on a first run, as the save at the end writes to that path.
    // A corrupt one ends the program here, before that save could overwrite it.
    switch (LoadStateFile(options.statePath, state, error)) {
      case LoadResult::Loaded:
        host.processor().setState(state);
        std::fprintf(stderr, "sonexa-sim: state loaded from %s\n", options.statePath.c_str());
        break;
      case LoadResult::Missing:
        std::fprintf(stderr, "sonexa-sim: %s does not exist yet; starting from factory settings\n",
                     options.statePath.c_str());
        break;
      case LoadResult::Corrupt:
        std::fprintf(
            stderr,
            "sonexa-sim: cannot use the state file: %s\n(left untouched; move it away to start afresh)\n",
            error.c_str());
        return 2;
    }
  }

  host.processor().setUnplugged(options.unplugged);
  if (options.tcp) {
    if (!host.startTcp(QString::fromStdString(options.tcpAddress), static_cast<quint16>(options.tcpPort),
                       options.rfc2217)) {
      std::fprintf(stderr, "sonexa-sim: cannot listen on %s:%d: %s\n", options.tcpAddress.c_str(),
                   options.tcpPort, qPrintable(host.errorString()));
      return 2;
    }
  } else if (!host.start()) {
    std::fprintf(stderr, "sonexa-sim: no pseudo-terminal: %s\n", qPrintable(host.errorString()));
    return 2;
  }

  // The one line a script needs to connect: the URL for TCP, otherwise the pseudo-terminal's path.
  // The flush matters because stdout to a pipe is buffered, and the line would otherwise stay
  // there while the loop runs.
  std::printf("%s\n", qPrintable(options.tcp ? host.url() : host.slavePath()));
  std::fflush(stdout);

  // Report every problem in what the PC sends as it happens; with --verbose, every frame too.
  int reported = 0;
  QObject::connect(&host, &SimulatorHost::bytesReceived, &app, [&] {
    const SimulatedProcessor& p = host.processor();
    const int total = p.counters().protocolErrors();
    const auto& problems = p.problems();
    // Prints only what is new, from the end of the list. With 5 reported, a total of 8 and 10
    // stored problems, 3 are fresh and entries 7 to 9 are printed. If only 2 are stored, the
    // minimum keeps the index from going below 0.
    const int fresh = std::min<int>(total - reported, static_cast<int>(problems.size()));
    for (int i = static_cast<int>(problems.size()) - fresh; i < static_cast<int>(problems.size()); ++i) {
      std::fprintf(stderr, "sonexa-sim: PC sent something wrong: %s\n", problems[i].c_str());
    }
    // Moves on to the full total even if fewer texts were available, so later calls do not print
    // old entries again.
    reported = total;
  });
  if (options.verbose) {
    host.setTrace([](bool incoming, const std::vector<std::uint8_t>& bytes) {
      std::fprintf(stderr, "%s %s\n", incoming ? "<-" : "->", sonexa::HexDump(bytes).c_str());
    });
  }

  const int rc = app.exec();
  // Stopped first, so the summary and the saved state are both taken after the host has finished.
  host.stop();
  PrintSummary(host.processor().counters());

  if (!options.statePath.empty()) {
    // A failed save replaces the event loop's result with status 3, so a script notices that the
    // state was not kept.
    if (!SaveStateFile(options.statePath, host.processor().state(), error)) {
      std::fprintf(stderr, "sonexa-sim: state not saved: %s\n", error.c_str());
      return 3;
    }
    std::fprintf(stderr, "sonexa-sim: state saved to %s\n", options.statePath.c_str());
  }
  return rc;
}
