// The simulated processor served on a pseudo-terminal or on TCP from a Qt event loop, for tests and the
// simulator tool. Answer delays and cutting into pieces happen here; the processor itself stays free of
// timing. On TCP it stands in for a serial device server: one client at a time, the others wait their turn.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <random>

#include "device/Pty.h"
#include "device/SimulatedProcessor.h"
#include "device/SimulatorSettings.h"

class QSocketNotifier;
class QTcpServer;
class QTcpSocket;

namespace sonexa::link {
class Rfc2217Server;
}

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
  // Serves on TCP instead: listens on `address` (127.0.0.1 when empty) and `port` (0: any free port).
  // With `rfc2217` the line speaks Telnet with COM port control, as such a device server does. Clients
  // are served one at a time in the order they connected; false (see errorString()) when it cannot listen.
  bool startTcp(const QString& address, quint16 port, bool rfc2217 = false);
  // The port name a program opens on TCP: tcp://127.0.0.1:PORT or rfc2217://...; empty otherwise.
  QString url() const;
  quint16 tcpPort() const;
  // Drops the connection of the client being served (a cable pulled at the device server); the next
  // waiting client is served. The listening goes on.
  void dropClient();
  // Whether a client is being served, and how many connections were served so far.
  bool hasClient() const { return client_ != nullptr; }
  int clientsServed() const { return clientsServed_; }
  // The COM port settings the current or last rfc2217 client asked for (null before any).
  const link::Rfc2217Server* comPortServer() const { return telnet_.get(); }
  // Stops serving and hangs up the pseudo-terminal (the cable is pulled); answers not yet sent are
  // dropped. The terminal's number stays taken until the host is started again or destroyed.
  void stop();
  bool isRunning() const;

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
  void takeInput(std::span<const std::uint8_t> bytes);
  void serveNextClient();
  void onClientReadable();
  // Queues an answer that may start on the line at `earliestUs` (the host clock, in microseconds).
  void queueAnswer(const std::vector<std::uint8_t>& answer, qint64 earliestUs);
  // Microseconds one byte takes on the line; 0 without a line model.
  double byteMicroseconds() const;
  qint64 nowUs() const { return clock_.nsecsElapsed() / 1000; }
  void pump();
  void flushOutgoing();

  Pty pty_;
  QTcpServer* server_ = nullptr;
  QTcpSocket* client_ = nullptr;
  bool rfc2217_ = false;
  std::unique_ptr<link::Rfc2217Server> telnet_;
  int clientsServed_ = 0;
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
