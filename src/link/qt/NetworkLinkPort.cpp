// Connecting, writing and failure reporting of the network link; see NetworkLinkPort.h. A failure is
// reported once per opened connection; one that arrives after the port was reopened is dropped.
#include "link/qt/NetworkLinkPort.h"

#include <QThread>
#include <QTimer>

namespace sonexa::link {

// Carries the link's frames over a TCP socket, either raw or through an Rfc2217Client session that
// encodes outgoing frames and separates incoming data from Telnet control. Open only starts the
// connection; the socket buffers what is written until onConnected flushes it. open_ means the
// port is in use, not that the connection stands, and the socket's handlers ignore events while it
// is false. After a failure the port stays closed until the next Open.
NetworkLinkPort::NetworkLinkPort(QObject* parent) : StreamPort(parent) {
  clock_.start();
  // The processor's frames are small and each waits for an answer: send them at once.
  connect(&socket_, &QTcpSocket::connected, this, &NetworkLinkPort::onConnected);
  connect(&socket_, &QTcpSocket::readyRead, this, &NetworkLinkPort::onReadyRead);
  connect(&socket_, &QTcpSocket::errorOccurred, this, &NetworkLinkPort::onError);
}

NetworkLinkPort::~NetworkLinkPort() {
  if (open_) {
    Drain();
    socket_.abort();
  }
}

bool NetworkLinkPort::Open(const std::string& name) {
  Close();
  const std::optional<NetworkPortAddress> address = ParseNetworkPortName(name, &problem_);
  if (!address) return false;
  // Close may just have recorded a reason for the previous connection; the new one starts without
  // it.
  problem_.clear();
  failureQueued_ = false;
  // Marks a portFailed still queued from the previous connection as outdated: queued under
  // generation 3, it finds 4 when it runs and is dropped.
  ++generation_;
  held_.clear();
  session_.reset();
  if (address->transport == NetworkTransport::Rfc2217) session_ = std::make_unique<Rfc2217Client>();
  open_ = true;
  socket_.connectToHost(QString::fromStdString(address->host), address->port);
  // Written while connecting, the session's opening leaves first once the connection stands.
  if (session_) send(session_->Start());
  return true;
}

void NetworkLinkPort::Close() {
  if (!open_) return;
  if (socket_.state() == QAbstractSocket::ConnectedState) {
    // abort discards unsent bytes, so what is buffered, such as a last disconnect frame, is handed
    // to the system first.
    socket_.flush();
    if (problem_.empty()) problem_ = "connected, but no processor answered";
  } else if (problem_.empty()) {
    problem_ = "the host did not answer";
  }
  // Cleared before abort, so that onError and onReadyRead ignore whatever the socket still
  // signals.
  open_ = false;
  socket_.abort();
}

bool NetworkLinkPort::IsOpen() const {
  return open_;
}

bool NetworkLinkPort::Connected() const {
  return open_ && socket_.state() == QAbstractSocket::ConnectedState;
}

void NetworkLinkPort::send(const TelnetBytes& bytes) {
  if (bytes.empty()) return;
  socket_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

// True means the frame was accepted, not delivered: it may still sit in the socket's buffer or in
// held_.
bool NetworkLinkPort::Write(const Bytes& frame) {
  if (!open_ || frame.empty()) return false;
  if (!session_) {
    const qint64 written =
        socket_.write(reinterpret_cast<const char*>(frame.data()), static_cast<qint64>(frame.size()));
    if (socket_.state() == QAbstractSocket::ConnectedState) socket_.flush();
    return written == static_cast<qint64>(frame.size());
  }
  const TelnetBytes encoded = session_->Encode(frame);
  if (session_->Suspended()) {
    // Held in encoded form, so flushHeld writes it to the socket as it is; encoding it again would
    // corrupt the data.
    held_.append(reinterpret_cast<const char*>(encoded.data()), static_cast<qsizetype>(encoded.size()));
    return true;
  }
  send(encoded);
  if (socket_.state() == QAbstractSocket::ConnectedState) socket_.flush();
  return true;
}

void NetworkLinkPort::Pause(int milliseconds) {
  // Waits for the bytes to leave before the pause begins, so the two add up: Pause(100) blocks the
  // thread for up to 150 ms of writing and then 100 ms of sleep.
  if (Connected()) socket_.waitForBytesWritten(milliseconds + 50);
  QThread::msleep(static_cast<unsigned long>(milliseconds));
}

void NetworkLinkPort::Drain(int timeoutMs) {
  if (!Connected()) return;
  socket_.flush();
  if (socket_.bytesToWrite() > 0) socket_.waitForBytesWritten(timeoutMs);
}

void NetworkLinkPort::onConnected() {
  // The option applies to an existing socket, so it is set here and not in Open.
  socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
  socket_.flush();
}

void NetworkLinkPort::flushHeld() {
  if (held_.isEmpty() || !session_ || session_->Suspended()) return;
  socket_.write(held_);
  held_.clear();
}

void NetworkLinkPort::onReadyRead() {
  const QByteArray bytes = socket_.readAll();
  if (bytes.isEmpty() || !open_) return;
  if (!session_) {
    emit bytesReceived(bytes, clock_.elapsed());
    return;
  }
  TelnetBytes data;
  TelnetBytes reply;
  session_->Receive(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                              static_cast<std::size_t>(bytes.size())),
                    data, reply);
  // The session's replies bypass held_, so they leave even while the flow is suspended. Held
  // frames follow, and the data is emitted last, so that a frame written by a receiver in answer
  // goes out behind them.
  send(reply);
  flushHeld();
  if (!data.empty())
    emit bytesReceived(QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size())),
                       clock_.elapsed());
}

void NetworkLinkPort::onError(QAbstractSocket::SocketError error) {
  if (!open_) return;
  switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
      problem_ = "connection refused";
      break;
    case QAbstractSocket::RemoteHostClosedError:
      problem_ = "the connection was closed by the other end";
      break;
    case QAbstractSocket::HostNotFoundError:
      problem_ = "host not found";
      break;
    case QAbstractSocket::SocketTimeoutError:
      problem_ = "the host did not answer";
      break;
    default:
      problem_ = socket_.errorString().toStdString();
      break;
  }
  // The connection is gone: close here and tell the link controller once, from the event loop, so that
  // no write on the call stack sees it half-way.
  open_ = false;
  // Comes after the switch, because errorString must be read before abort resets the socket.
  socket_.abort();
  if (failureQueued_) return;
  failureQueued_ = true;
  // With this object as context, the call is dropped if the port is destroyed before the event
  // loop reaches it.
  QTimer::singleShot(0, this, [this, generation = generation_] {
    if (generation == generation_) emit portFailed();
  });
}

}  // namespace sonexa::link
