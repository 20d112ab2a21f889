// The whole program as it runs (the Program object the entry point builds) against the simulated processor
// on a pseudo-terminal, for end-to-end tests: the port search finds the simulator, every frame the program
// sends is traced, messages and questions are recorded (questions answered as set). The link's timers
// run faster; the link counts ticks, not milliseconds, so every count and ratio stays. Further simulated
// processors can be started beside the first (a processor that comes back, or a swapped one).
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "LinkRig.h"
#include "graph/qt/GraphArea.h"
#include "support/Controls.h"
#include "ui/Program.h"

namespace e2e {

// A mouse event at `at` inside `target`, with `button` the one that changed and `held` those down after it.
inline void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button,
                      Qt::MouseButtons held) {
  QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, held, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

struct ProgramRig {
  explicit ProgramRig(const sonexa::device::SimulatorSettings& settings = {}) {
    // Settings the program keeps (the file dialogs' folders) go to the test location, not the user's.
    QStandardPaths::setTestModeEnabled(true);
    host = startProcessor(settings);
    sonexa::ui::ProgramOptions options;
    options.captureAudio = false;
    options.fileFolder = std::filesystem::path(fileFolder.path().toStdString());
    program = std::make_unique<sonexa::ui::Program>(options);
    program->dialogs.informSink = [this](const QString& text, const QString&) { messages.append(text); };
    program->dialogs.askSink = [this](const QString& text, const QString&) {
      questions.append(text);
      return answer;
    };
    program->dialogs.fileSink = [this](sonexa::ui::Dialogs::FileChoice, const QString&) {
      return chosenFile;
    };
    program->dialogs.dialogSink = [this](QDialog&) { return answer; };
    program->link.serialPort().setListSystemPorts(false);
    program->setExtraPorts({host->slavePath()});
    // A search tick must outlast the answer to the connect frame even on a busy machine: an answer that
    // comes after the next tick finds the port already closed, and the search fails.
    program->link.searchTimer()->setInterval(500);
    program->link.sequencerTimer()->setInterval(25);
    program->link.holdTimer()->setInterval(10);
  }
  ~ProgramRig() {
    program.reset();
    host->stop();
  }

  // A simulated processor on a pseudo-terminal of its own, traced into fromPc like the rig's own (a
  // processor that comes back, or another one swapped in).
  std::unique_ptr<sonexa::device::SimulatorHost> startProcessor(
      const sonexa::device::SimulatorSettings& settings = {}) {
    auto started = std::make_unique<sonexa::device::SimulatorHost>(settings);
    if (!started->start()) qFatal("pseudo-terminal: %s", qPrintable(started->errorString()));
    started->setTrace([this](bool incoming, const std::vector<std::uint8_t>& bytes) {
      if (incoming)
        fromPc.append(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
    });
    return started;
  }

  sonexa::device::SimulatedProcessor& processor() { return host->processor(); }
  int word(int block, int index) { return processor().word(block, index); }
  bool online() { return program->link.controller().Online(); }

  // Shows the window (its start-up starts the search) and waits for the download.
  bool start() {
    program->window.show();
    if (!QTest::qWaitForWindowExposed(&program->window)) return false;
    (void)QTest::qWaitFor([this] { return online() || !messages.isEmpty(); }, 30000);
    fromPc.clear();
    return online();
  }

  // Word writes of parameters the program sent since the trace was last cleared, as (address, value).
  QList<QPair<int, int>> writes() {
    QList<QPair<int, int>> out;
    for (const sonexa::Bytes& f : linke2e::SplitFrames(fromPc)) {
      if (!linke2e::IsWordWrite(f)) continue;
      out.append({(f[4] << 8) | f[5], f[6] | (f[7] << 8)});
    }
    return out;
  }
  // Waits until the processor has taken everything sent so far (a keep-alive round trip).
  bool settle() {
    const int before = processor().counters().keepAlives;
    return QTest::qWaitFor([&] { return processor().counters().keepAlives > before; }, 5000);
  }

  // A hand moves slower than the processor answers: waits until nothing is queued and the last write is
  // answered.
  void waitForAnswers() {
    auto& link = program->link.controller();
    (void)QTest::qWaitFor([&] { return link.pipeline().Queue().Empty() && link.linkSignals().AckReceived; },
                          2000);
  }
  // Drags EQ point `index` of the page shown by (dx, dy) with the left button, a pixel at a time, as a hand
  // would: the point follows the mouse, and every write has left before the next move.
  void dragPoint(int index, int dx, int dy) {
    QWidget* p = program->window.views().graph.area->point(index);
    const QPoint grab(7, 7);
    SendMouse(p, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
    const int steps = std::max(std::abs(dx), std::abs(dy));
    QPoint moved(0, 0);
    for (int i = 1; i <= steps; ++i) {
      const QPoint target(dx * i / steps, dy * i / steps);
      // The position inside the point is the grab point plus the part of the move it has not followed yet.
      SendMouse(p, QEvent::MouseMove, grab + (target - moved), Qt::NoButton, Qt::LeftButton);
      moved = target;
      waitForAnswers();
    }
    SendMouse(p, QEvent::MouseButtonRelease, grab, Qt::LeftButton, Qt::NoButton);
  }

  template <typename T = QWidget>
  T* find(const char* name) {
    return testsupport::control<T>(&program->window, name);
  }
  void press(const char* name) { find<QAbstractButton>(name)->click(); }
  void type(const char* name, const QString& text) {
    auto* edit = find<QLineEdit>(name);
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  }

  QTemporaryDir fileFolder;
  std::unique_ptr<sonexa::device::SimulatorHost> host;
  std::unique_ptr<sonexa::ui::Program> program;
  QStringList messages;
  QStringList questions;
  bool answer = true;  // the answer to every question and the verdict on every dialog
  QString chosenFile;  // the file every file dialog chooses (empty: cancelled)
  QByteArray fromPc;
};

}  // namespace e2e
