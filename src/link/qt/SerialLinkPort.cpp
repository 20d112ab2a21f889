// Listing, opening, writing and failure reporting of the QSerialPort link; see SerialLinkPort.h.
// A failure is reported once per opened port; one that arrives after the port was reopened is dropped.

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
}

SerialLinkPort::~SerialLinkPort() {
  if (serial_.isOpen()) {
    Drain();
    serial_.close();
  }
}

std::vector<std::string> SerialLinkPort::ListPorts() {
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
  if (serial_.isOpen()) serial_.close();
}

bool SerialLinkPort::IsOpen() const {
  return serial_.isOpen();
}

bool SerialLinkPort::Write(const Bytes& frame) {
  if (!serial_.isOpen() || frame.empty()) return false;
  const qint64 written =
      serial_.write(reinterpret_cast<const char*>(frame.data()), static_cast<qint64>(frame.size()));
  serial_.flush();
  return written == static_cast<qint64>(frame.size());
}

void SerialLinkPort::Pause(int milliseconds) {
  if (serial_.isOpen()) serial_.waitForBytesWritten(milliseconds + 50);
  QThread::msleep(static_cast<unsigned long>(milliseconds));
}

void SerialLinkPort::Drain(int timeoutMs) {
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
