// The simulated processor served on a pseudo-terminal from a Qt event loop, for tests and the simulator
// tool. Answer delays and cutting into pieces happen here; the processor itself stays free of timing.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <random>

#include "device/Pty.h"
#include "device/SimulatedProcessor.h"
#include "device/SimulatorSettings.h"

class QSocketNotifier;

namespace sonexa::device {

// Runs a simulated processor behind a pseudo-terminal inside a Qt event loop: whatever the
// program writes to slavePath() reaches the processor, and its answers come back on the same
// port, held back and cut into pieces as the settings' faults ask.
class SimulatorHost : public QObject {
  Q_OBJECT

 public:
  explicit SimulatorHost(const SimulatorSettings& settings = {}, QObject* parent = nullptr);
  ~SimulatorHost() override;

  // Opens the pseudo-terminal and starts serving; false (see errorString()) when it cannot.
  bool start();
  // Stops serving and hangs up the pseudo-terminal (the cable is pulled); answers not yet sent are
  // dropped. The terminal's number stays taken until the host is started again or destroyed.
  void stop();
  bool isRunning() const { return pty_.isOpen(); }

  // The port name the program opens, e.g. /dev/pts/7; empty while stopped.
  QString slavePath() const;
  QString errorString() const { return error_; }

  // Called with every piece of bytes read from the program (incoming) and every answer produced
  // (outgoing, before delays and cutting); for logs.
  using Trace = std::function<void(bool incoming, const std::vector<std::uint8_t>& bytes)>;
  void setTrace(Trace trace) { trace_ = std::move(trace); }

  // The processor itself: its memory, presets, passwords, counters and faults (which may be
  // changed while running).
  SimulatedProcessor& processor() { return processor_; }
  const SimulatedProcessor& processor() const { return processor_; }

 signals:
  // Bytes from the program have been taken in (count of bytes).
  void bytesReceived(int count);
  // Answer bytes have been put on the line (count of bytes).
  void bytesSent(int count);

 private:
  struct Piece {
    QByteArray bytes;
    qint64 dueUs = 0;  // when its last byte has crossed the line
  };

  void onReadable();
  void onWritable();
  // Queues an answer that may start on the line at `earliestUs` (the host clock, in microseconds).
  void queueAnswer(const std::vector<std::uint8_t>& answer, qint64 earliestUs);
  // Microseconds one byte takes on the line; 0 without a line model.
  double byteMicroseconds() const;
  qint64 nowUs() const { return clock_.nsecsElapsed() / 1000; }
  void pump();
  void flushOutgoing();

  Pty pty_;
  SimulatedProcessor processor_;
  QSocketNotifier* readNotifier_ = nullptr;
  QSocketNotifier* writeNotifier_ = nullptr;
  QTimer pumpTimer_;
  QElapsedTimer clock_;
  std::deque<Piece> pieces_;
  QByteArray outgoing_;
  qint64 lastDueUs_ = 0;
  qint64 receiveLineFreeUs_ = 0;  // when the PC's bytes taken so far have all crossed the line
  std::mt19937 random_;
  QString error_;
  Trace trace_;
};

}  // namespace sonexa::device
