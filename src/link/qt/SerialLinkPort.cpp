// Listing, opening, writing and failure reporting of the processor's line; see SerialLinkPort.h. A
// network name goes to the network port, everything else to the QSerialPort. A failure is reported once
// per opened port; one that arrives after the port was reopened is dropped.

#include "link/qt/SerialLinkPort.h"

#include <QSerialPortInfo>
#include <QThread>
#include <QTimer>

#include "link/FrameCodec.h"

namespace sonexa::link {

SerialLinkPort::SerialLinkPort(QObject* parent) : StreamPort(parent) {
  clock_.start();
  connect(&serial_, &QSerialPort::readyRead, this, &SerialLinkPort::onReadyRead);
  connect(&serial_, &QSerialPort::errorOccurred, this, &SerialLinkPort::onError);
  connect(&network_, &StreamPort::bytesReceived, this, &StreamPort::bytesReceived);
  connect(&network_, &StreamPort::portFailed, this, [this] {
    noteNetworkProblem();
    emit portFailed();
  });
}

SerialLinkPort::~SerialLinkPort() {
  network_.disconnect(this);
  if (serial_.isOpen()) {
    Drain();
    serial_.close();
  }
}

void SerialLinkPort::noteNetworkProblem() {
  const std::string name = networkName_.toStdString();
  for (auto& [known, problem] : problems_) {
    if (known == name) {
      problem = network_.lastProblem();
      return;
    }
  }
  problems_.emplace_back(name, network_.lastProblem());
}

std::string SerialLinkPort::problemWith(const std::string& name) const {
  for (const auto& [known, problem] : problems_)
    if (known == name) return problem;
  return {};
}

std::vector<std::string> SerialLinkPort::ListPorts() {
  if (!chosenPort_.isEmpty()) return {chosenPort_.toStdString()};
  std::vector<std::string> names;
  if (listSystemPorts_) {
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
      names.push_back(info.systemLocation().toStdString());
    }
  }
  for (const QString& extra : extraPorts_) names.push_back(extra.toStdString());
  return names;
}

bool SerialLinkPort::Open(const std::string& name) {
  if (serial_.isOpen()) serial_.close();
  if (onNetwork_) Close();
  if (IsNetworkPortName(name)) {
    onNetwork_ = true;
    networkName_ = QString::fromStdString(name);
    const bool opened = network_.Open(name);
    noteNetworkProblem();
    return opened;
  }
  serial_.setPortName(QString::fromStdString(name));
  if (!serial_.open(QIODevice::ReadWrite)) {
    serial_.clearError();
    return false;
  }
  bool ok = serial_.setBaudRate(kBaudRate) && serial_.setDataBits(QSerialPort::Data8) &&
            serial_.setParity(QSerialPort::NoParity) && serial_.setStopBits(QSerialPort::OneStop) &&
            serial_.setFlowControl(QSerialPort::NoFlowControl);
  if (!ok) {
    serial_.close();
    serial_.clearError();
    return false;
  }
  // A pseudo-terminal has no modem lines and refuses these; the line works all the same.
  serial_.setDataTerminalReady(true);
  serial_.setRequestToSend(true);
  serial_.clearError();
  failureQueued_ = false;
  ++generation_;
  serial_.clear();
  return true;
}

void SerialLinkPort::Close() {
  if (onNetwork_) {
    network_.Close();
    noteNetworkProblem();
    onNetwork_ = false;
    return;
  }
  if (serial_.isOpen()) serial_.close();
}

bool SerialLinkPort::IsOpen() const {
  return onNetwork_ ? network_.IsOpen() : serial_.isOpen();
}

bool SerialLinkPort::Write(const Bytes& frame) {
  if (onNetwork_) return network_.Write(frame);
  if (!serial_.isOpen() || frame.empty()) return false;
  const qint64 written =
      serial_.write(reinterpret_cast<const char*>(frame.data()), static_cast<qint64>(frame.size()));
  serial_.flush();
  return written == static_cast<qint64>(frame.size());
}

void SerialLinkPort::Pause(int milliseconds) {
  if (onNetwork_) return network_.Pause(milliseconds);
  if (serial_.isOpen()) serial_.waitForBytesWritten(milliseconds + 50);
  QThread::msleep(static_cast<unsigned long>(milliseconds));
}

void SerialLinkPort::Drain(int timeoutMs) {
  if (onNetwork_) return network_.Drain(timeoutMs);
  if (!serial_.isOpen()) return;
  serial_.flush();
  if (serial_.bytesToWrite() > 0) serial_.waitForBytesWritten(timeoutMs);
}

void SerialLinkPort::onReadyRead() {
  const QByteArray bytes = serial_.readAll();
  if (!bytes.isEmpty()) emit bytesReceived(bytes, clock_.elapsed());
}

void SerialLinkPort::onError(QSerialPort::SerialPortError error) {
  if (error != QSerialPort::ResourceError) return;
  // The port is gone. Close it here (Qt keeps reporting otherwise) and tell the link controller
  // once, from the event loop, so that no write or read on the call stack sees it half-way.
  if (serial_.isOpen()) serial_.close();
  serial_.clearError();
  if (failureQueued_) return;
  failureQueued_ = true;
  QTimer::singleShot(0, this, [this, generation = generation_] {
    // A port opened since then is a different line; its own failures report themselves.
    if (generation == generation_) emit portFailed();
  });
}

}  // namespace sonexa::link
