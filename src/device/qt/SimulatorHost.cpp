// Moving bytes between the pseudo-terminal and the simulated processor; see SimulatorHost.h.
// Answers leave in order: a later piece is never due before an earlier one, however the delays fall. With a
// line speed, a request counts as received when its last byte would have crossed the line, and each piece
// of an answer is handed over when its last byte would have arrived at the PC.

#include "device/qt/SimulatorHost.h"

#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <array>

#include "link/Rfc2217.h"

namespace sonexa::device {

SimulatorHost::SimulatorHost(const SimulatorSettings& settings, QObject* parent)
    : QObject(parent), processor_(settings), random_(settings.faults.randomSeed) {
  pumpTimer_.setSingleShot(true);
  pumpTimer_.setTimerType(Qt::PreciseTimer);
  connect(&pumpTimer_, &QTimer::timeout, this, &SimulatorHost::pump);
  clock_.start();
}

SimulatorHost::~SimulatorHost() {
  stop();
}

bool SimulatorHost::isRunning() const {
  return pty_.isOpen() || (server_ != nullptr && server_->isListening());
}

bool SimulatorHost::startTcp(const QString& address, quint16 port, bool rfc2217) {
  if (isRunning()) return true;
  QHostAddress host(address.isEmpty() || address == QLatin1String("localhost") ? QStringLiteral("127.0.0.1")
                                                                               : address);
  if (host.isNull()) {
    error_ = QStringLiteral("not an address: %1").arg(address);
    return false;
  }
  server_ = new QTcpServer(this);
  if (!server_->listen(host, port)) {
    error_ = server_->errorString();
    delete server_;
    server_ = nullptr;
    return false;
  }
  error_.clear();
  rfc2217_ = rfc2217;
  connect(server_, &QTcpServer::newConnection, this, &SimulatorHost::serveNextClient);
  return true;
}

QString SimulatorHost::url() const {
  if (server_ == nullptr) return {};
  QString host = server_->serverAddress().toString();
  if (server_->serverAddress().protocol() == QAbstractSocket::IPv6Protocol) host = "[" + host + "]";
  return QStringLiteral("%1://%2:%3")
      .arg(rfc2217_ ? QStringLiteral("rfc2217") : QStringLiteral("tcp"), host)
      .arg(server_->serverPort());
}

quint16 SimulatorHost::tcpPort() const {
  return server_ ? server_->serverPort() : 0;
}

void SimulatorHost::serveNextClient() {
  if (client_ != nullptr || server_ == nullptr) return;
  while (server_->hasPendingConnections()) {
    QTcpSocket* next = server_->nextPendingConnection();
    if (next->state() != QAbstractSocket::ConnectedState) {
      next->deleteLater();
      continue;
    }
    client_ = next;
    ++clientsServed_;
    client_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // A new client starts on a quiet line: nothing owed to the one before reaches it.
    pumpTimer_.stop();
    pieces_.clear();
    outgoing_.clear();
    if (rfc2217_) telnet_ = std::make_unique<link::Rfc2217Server>();
    connect(client_, &QTcpSocket::readyRead, this, &SimulatorHost::onClientReadable);
    connect(client_, &QTcpSocket::disconnected, this, [this, next] {
      if (client_ != next) return;
      client_ = nullptr;
      next->deleteLater();
      serveNextClient();
    });
    if (client_->bytesAvailable() > 0) onClientReadable();
    return;
  }
}

void SimulatorHost::dropClient() {
  if (client_ == nullptr) return;
  QTcpSocket* dropped = client_;
  client_ = nullptr;
  dropped->disconnect(this);
  dropped->abort();
  dropped->deleteLater();
  pumpTimer_.stop();
  pieces_.clear();
  outgoing_.clear();
  serveNextClient();
}

void SimulatorHost::onClientReadable() {
  if (client_ == nullptr) return;
  const QByteArray bytes = client_->readAll();
  if (bytes.isEmpty()) return;
  const std::span<const std::uint8_t> raw(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                          static_cast<std::size_t>(bytes.size()));
  if (!telnet_ || !rfc2217_) return takeInput(raw);
  link::TelnetBytes data;
  link::TelnetBytes reply;
  telnet_->Receive(raw, data, reply);
  if (!reply.empty()) client_->write(reinterpret_cast<const char*>(reply.data()), qint64(reply.size()));
  if (!data.empty()) takeInput(data);
}

bool SimulatorHost::start() {
  if (pty_.isOpen()) return true;
  std::string why;
  if (!pty_.open(&why)) {
    error_ = QString::fromStdString(why);
    return false;
  }
  error_.clear();
  readNotifier_ = new QSocketNotifier(pty_.masterFd(), QSocketNotifier::Read, this);
  connect(readNotifier_, &QSocketNotifier::activated, this, &SimulatorHost::onReadable);
  writeNotifier_ = new QSocketNotifier(pty_.masterFd(), QSocketNotifier::Write, this);
  writeNotifier_->setEnabled(false);
  connect(writeNotifier_, &QSocketNotifier::activated, this, &SimulatorHost::onWritable);
  return true;
}

void SimulatorHost::stop() {
  pumpTimer_.stop();
  if (client_ != nullptr) {
    client_->disconnect(this);
    client_->abort();
    client_->deleteLater();
    client_ = nullptr;
  }
  if (server_ != nullptr) {
    server_->close();
    server_->deleteLater();
    server_ = nullptr;
  }
  delete readNotifier_;
  delete writeNotifier_;
  readNotifier_ = writeNotifier_ = nullptr;
  pieces_.clear();
  outgoing_.clear();
  pty_.hangUp();
}

QString SimulatorHost::slavePath() const {
  return QString::fromStdString(pty_.slavePath());
}

void SimulatorHost::onReadable() {
  std::array<std::uint8_t, 4096> buffer;
  const long n = pty_.readSome(buffer);
  if (n < 0) {
    // The line is gone for good; stop listening rather than spin on an endless error.
    error_ = QStringLiteral("read error on the pseudo-terminal");
    readNotifier_->setEnabled(false);
    return;
  }
  if (n == 0) return;
  takeInput(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(n)));
}

void SimulatorHost::takeInput(std::span<const std::uint8_t> bytes) {
  const long n = static_cast<long>(bytes.size());
  if (trace_) trace_(true, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  // The request is complete once its last byte has crossed the line.
  const qint64 now = nowUs();
  receiveLineFreeUs_ = std::max(now, receiveLineFreeUs_) + static_cast<qint64>(byteMicroseconds() * double(n));
  const std::vector<std::uint8_t> answer = processor_.receive(bytes);
  if (trace_ && !answer.empty()) trace_(false, answer);
  emit bytesReceived(static_cast<int>(n));
  if (!answer.empty()) queueAnswer(answer, receiveLineFreeUs_);
}

double SimulatorHost::byteMicroseconds() const {
  const int baud = processor_.settings().baud;
  return baud > 0 ? 10.0 * 1e6 / baud : 0.0;
}

void SimulatorHost::queueAnswer(const std::vector<std::uint8_t>& answer, qint64 earliestUs) {
  const SimulatorFaults& f = processor_.settings().faults;
  const double byteUs = byteMicroseconds();
  // Where the line stands: the previous piece's last byte, or now.
  qint64 lineUs = std::max({nowUs(), earliestUs + qint64{std::max(0, f.replyDelayMs)} * 1000, lastDueUs_});
  std::size_t at = 0;
  while (at < answer.size()) {
    std::size_t size = answer.size() - at;
    if (f.chunkMaxBytes > 0) {
      std::uniform_int_distribution<int> pick(1, f.chunkMaxBytes);
      size = std::min(size, static_cast<std::size_t>(pick(random_)));
      // A piece never follows the previous one sooner than the gap, so the program sees them apart.
      if (!pieces_.empty() || at > 0) lineUs = std::max(lineUs, lastDueUs_ + qint64{std::max(0, f.chunkGapMs)} * 1000);
    }
    const qint64 due = lineUs + static_cast<qint64>(byteUs * double(size));
    pieces_.push_back(
        {QByteArray(reinterpret_cast<const char*>(answer.data() + at), static_cast<qsizetype>(size)), due});
    lastDueUs_ = lineUs = due;
    at += size;
  }
  pump();
}

void SimulatorHost::pump() {
  const qint64 now = nowUs();
  while (!pieces_.empty() && pieces_.front().dueUs <= now) {
    outgoing_.append(pieces_.front().bytes);
    pieces_.pop_front();
  }
  flushOutgoing();
  // The timer counts whole milliseconds: a piece is handed over at most a millisecond late.
  if (!pieces_.empty())
    pumpTimer_.start(static_cast<int>(std::max<qint64>(0, (pieces_.front().dueUs - now + 999) / 1000)));
}

void SimulatorHost::flushOutgoing() {
  if (outgoing_.isEmpty()) return;
  if (server_ != nullptr) {
    // The socket takes everything; it queues what the network cannot take yet.
    if (client_ != nullptr) {
      if (telnet_ && rfc2217_) {
        const link::TelnetBytes encoded = telnet_->Encode(std::span(
            reinterpret_cast<const std::uint8_t*>(outgoing_.constData()), std::size_t(outgoing_.size())));
        client_->write(reinterpret_cast<const char*>(encoded.data()), qint64(encoded.size()));
      } else {
        client_->write(outgoing_);
      }
      emit bytesSent(static_cast<int>(outgoing_.size()));
    }
    outgoing_.clear();
    return;
  }
  if (!pty_.isOpen()) return;
  const long n = pty_.writeSome(std::span(reinterpret_cast<const std::uint8_t*>(outgoing_.constData()),
                                          static_cast<std::size_t>(outgoing_.size())));
  if (n > 0) {
    outgoing_.remove(0, n);
    emit bytesSent(static_cast<int>(n));
  }
  if (n < 0) {
    error_ = QStringLiteral("write error on the pseudo-terminal");
    outgoing_.clear();
  }
  if (writeNotifier_) writeNotifier_->setEnabled(!outgoing_.isEmpty());
}

void SimulatorHost::onWritable() {
  flushOutgoing();
}

}  // namespace sonexa::device
