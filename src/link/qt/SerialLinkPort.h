// The link port on a real serial line (QSerialPort), set up the way the processor expects.
// A vanished adapter is signalled as portFailed from the event loop, never from inside a write.
#pragma once

#include <QElapsedTimer>
#include <QSerialPort>
#include <QStringList>

#include "link/qt/StreamPort.h"

namespace sonexa::link {

// The processor's serial line on a QSerialPort: 115200 baud, 8 data bits, no parity, one stop bit,
// no flow control, DTR and RTS asserted where the port supports them. Received bytes are signalled as
// bytesReceived with their arrival time; an adapter that vanishes while open as portFailed.
class SerialLinkPort : public StreamPort {
  Q_OBJECT

 public:
  explicit SerialLinkPort(QObject* parent = nullptr);
  ~SerialLinkPort() override;

  // Ports tried after the system's own, in this order (for example pseudo-terminals).
  void setExtraPorts(const QStringList& ports) { extraPorts_ = ports; }
  const QStringList& extraPorts() const { return extraPorts_; }
  // Whether the system's serial ports are listed at all (tests list only their own ports).
  void setListSystemPorts(bool list) { listSystemPorts_ = list; }

  std::vector<std::string> ListPorts() override;
  bool Open(const std::string& name) override;
  void Close() override;
  bool IsOpen() const override;
  bool Write(const Bytes& frame) override;
  void Pause(int milliseconds) override;

  void Drain(int timeoutMs = 200) override;
  QString portName() const { return serial_.portName(); }

 private:
  void onReadyRead();
  void onError(QSerialPort::SerialPortError error);

  QSerialPort serial_;
  QElapsedTimer clock_;
  QStringList extraPorts_;
  bool listSystemPorts_ = true;
  bool failureQueued_ = false;
  int generation_ = 0;
};

}  // namespace sonexa::link
