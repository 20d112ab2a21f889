// What the running program costs while nothing happens: one tick of the main window's 10 ms timer with
// nothing changed (the graph's refresh and the spectrum cycle, and whatever repainting they cause),
// against the event loop's own pass; one tick of the link's 20 ms hold timer while online and quiet;
// and, for the spectrum's figure, the average tick while the spectrum is on (analysis and bars included).
// The whole program is built on the offscreen platform, driving a port that accepts every frame.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <vector>

#include "link/LinkController.h"
#include "ui/Program.h"

namespace {

// A serial line that is always there and takes every frame.
class QuietPort : public sonexa::link::LinkPort {
 public:
  std::vector<std::string> ListPorts() override { return {"quiet"}; }
  bool Open(const std::string&) override { return open_ = true; }
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }
  bool Write(const sonexa::Bytes&) override { return true; }
  void Pause(int) override {}

 private:
  bool open_ = false;
};

struct Running {
  QTemporaryDir folder;
  QuietPort port;
  std::unique_ptr<sonexa::ui::Program> program;
};

Running* running = nullptr;

// The program shown, started and online, with its timers stopped so that only the benchmark ticks it.
void StartProgram() {
  running = new Running;
  sonexa::ui::ProgramOptions options;
  options.port = &running->port;
  options.searchAtStart = false;
  options.captureAudio = false;
  options.fileFolder = std::filesystem::path(running->folder.path().toStdString());
  running->program = std::make_unique<sonexa::ui::Program>(options);
  sonexa::ui::Program& p = *running->program;
  p.window.show();
  if (!QTest::qWaitForWindowExposed(&p.window)) qWarning("the window was not exposed");
  running->port.Open("quiet");
  p.link.controller().SyncComplete();
  QTest::qWait(200);
  p.window.displayTimer()->stop();
  p.link.searchTimer()->stop();
  p.link.sequencerTimer()->stop();
  p.link.holdTimer()->stop();
  QCoreApplication::processEvents();
}

// One pass of the event loop with nothing to do: what any tick costs at the least.
void BM_event_loop_pass(benchmark::State& state) {
  for (auto _ : state) QCoreApplication::processEvents();
}
BENCHMARK(BM_event_loop_pass);

// One 10 ms tick with nothing changed, and the event loop's pass that follows it (any repaint it asked
// for is done there).
void BM_idle_tick(benchmark::State& state) {
  sonexa::ui::MainWindow& window = running->program->window;
  for (auto _ : state) {
    emit window.tick();
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_idle_tick);

// One 20 ms hold tick of an online, quiet link: the keep-alive goes out every 50th tick.
void BM_hold_tick_online(benchmark::State& state) {
  sonexa::link::LinkController& link = running->program->link.controller();
  for (auto _ : state) {
    link.linkSignals().AckReceived = true;
    link.HoldTick();
  }
}
BENCHMARK(BM_hold_tick_online);

// The average 10 ms tick with the spectrum on: every 11th tick analyses and draws the bars.
void BM_tick_spectrum_on(benchmark::State& state) {
  sonexa::ui::Program& p = *running->program;
  p.spectrum.analyser().ButtonClicked(true, true);
  std::vector<std::uint8_t> samples(1024);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = std::uint8_t(128 + 100 * ((i / 8) % 2));
  for (auto _ : state) {
    p.spectrum.analyser().OnSamples(samples, false);
    emit p.window.tick();
    QCoreApplication::processEvents();
  }
  p.spectrum.analyser().ButtonClicked(false, true);
}
BENCHMARK(BM_tick_spectrum_on);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  StartProgram();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete running;
  return 0;
}
