// A/B switches and undo against the simulated processor on a pseudo-terminal, with the program's own
// timers (the 20 ms hold tick releases one paced write per acknowledgement): the wall time of a switch
// between two setups that differ in the whole music-page EQ (75 words), against the time of the same 75
// paced writes sent straight through the write path; and the undo of a 50-step point drag, which must be
// one step sending at most the words that differ.
//
//   bench_abswitch --benchmark_repetitions=3 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <memory>
#include <vector>

#include "device/qt/SimulatorHost.h"
#include "link/LinkController.h"
#include "link/WritePipeline.h"
#include "model/ParameterMap.h"
#include "ui/Program.h"

namespace {

using namespace sonexa;

struct Running {
  QTemporaryDir folder;
  std::unique_ptr<device::SimulatorHost> host;
  std::unique_ptr<ui::Program> program;
  int wordWritesHeard = 0;
};

Running* running = nullptr;

int WordWrites() {
  return running->host->processor().counters().wordWrites;
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
  return QTest::qWaitFor(done, timeoutMs);
}

// Online, nothing queued and the last write answered.
bool LineFree() {
  link::LinkController& link = running->program->link.controller();
  return WaitFor(
      [&] { return link.Online() && link.pipeline().Queue().Empty() && link.linkSignals().AckReceived; },
      30000);
}

bool StartProgram() {
  running = new Running;
  running->host = std::make_unique<device::SimulatorHost>();
  if (!running->host->start()) return false;
  ui::ProgramOptions options;
  options.captureAudio = false;
  options.fileFolder = std::filesystem::path(running->folder.path().toStdString());
  running->program = std::make_unique<ui::Program>(options);
  ui::Program& p = *running->program;
  p.dialogs.askSink = [](const QString&, const QString&) { return true; };
  p.dialogs.informSink = [](const QString&, const QString&) {};
  p.link.serialPort().setListSystemPorts(false);
  p.setExtraPorts({running->host->slavePath()});
  p.window.show();
  if (!QTest::qWaitForWindowExposed(&p.window)) return false;
  return WaitFor([&] { return p.link.controller().Online(); }, 30000) && LineFree();
}

// The 75 words of the music page's left EQ (15 bands x 5 fields), each set to `value`.
std::vector<WordValue> MusicEqWords(int value) {
  std::vector<WordValue> words;
  for (int index = 10; index <= 84; ++index) words.push_back({MakeAddress(0, index), value});
  return words;
}

// Setup A is the processor's memory with the music EQ's words at 1; setup B the same with them at 2. Each
// iteration switches to the other slot and waits until the processor holds it.
void BM_ab_switch_music_eq(benchmark::State& state) {
  ui::Program& p = *running->program;
  p.setups.switchTo(kSlotA);
  p.history.applyStep(MusicEqWords(1), ChangeCause::Remote, QStringLiteral("A"));
  p.setups.storeInto(kSlotB);
  p.setups.switchTo(kSlotB);
  p.history.applyStep(MusicEqWords(2), ChangeCause::Remote, QStringLiteral("B"));
  if (!LineFree()) state.SkipWithError("the setups did not reach the processor");
  int slot = kSlotA;
  int written = 0;
  for (auto _ : state) {
    const int before = WordWrites();
    QElapsedTimer clock;
    clock.start();
    p.setups.switchTo(slot);
    if (!LineFree()) state.SkipWithError("the switch did not complete");
    state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    written = WordWrites() - before;
    slot = SetupSlots::other(slot);
  }
  state.counters["words"] = written;
}
BENCHMARK(BM_ab_switch_music_eq)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

// The same 75 words sent straight through the write path, paced one per acknowledgement.
void BM_paced_writes_75(benchmark::State& state) {
  ui::Program& p = *running->program;
  const std::vector<WordValue> words = MusicEqWords(3);
  int written = 0;
  for (auto _ : state) {
    const int before = WordWrites();
    QElapsedTimer clock;
    clock.start();
    p.link.pipeline().SendWordsPaced(words);
    if (!LineFree()) state.SkipWithError("the writes did not complete");
    state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    written = WordWrites() - before;
  }
  state.counters["words"] = written;
}
BENCHMARK(BM_paced_writes_75)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

// A drag of EQ point 3 in 50 moves (25 frequency and 25 gain steps, stored as a drag stores them), then
// its undo: one step, writing at most the two words that differ.
void BM_undo_50_step_drag(benchmark::State& state) {
  ui::Program& p = *running->program;
  ui::EditHistory& history = p.history;
  const ParamAddress frequency = MakeAddress(0, EqBandAddress(EqBaseTable[0], 2, kEqFrequency));
  const ParamAddress gain = MakeAddress(0, EqBandAddress(EqBaseTable[0], 2, kEqGain));
  int steps = 0;
  int written = 0;
  for (auto _ : state) {
    state.PauseTiming();
    history.endRun();
    const int startIndex = history.stack().index();
    const int f0 = p.model.image().deviceAt(frequency);
    const int g0 = p.model.image().deviceAt(gain);
    ++p.drag.presses;
    for (int move = 1; move <= 25; ++move) {
      p.link.pipeline().SetParameterPaced(frequency, std::min(f0 + move, 300));
      p.link.pipeline().SetParameterPaced(gain, std::max(g0 - move, 0));
    }
    if (!LineFree()) state.SkipWithError("the drag did not reach the processor");
    steps = history.stack().index() - startIndex;
    const int before = WordWrites();
    state.ResumeTiming();
    history.undo();
    if (!LineFree()) state.SkipWithError("the undo did not complete");
    state.PauseTiming();
    written = WordWrites() - before;
    state.ResumeTiming();
  }
  state.counters["drag_steps"] = steps;
  state.counters["undo_words"] = written;
}
BENCHMARK(BM_undo_50_step_drag)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!StartProgram()) {
    std::fprintf(stderr, "bench_abswitch: the simulated processor was not found\n");
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete running;
  return 0;
}
