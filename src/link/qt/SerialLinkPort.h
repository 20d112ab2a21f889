// The link port on the processor's serial line: a local serial port (QSerialPort) set up the way the
// processor expects, or, for a name beginning tcp:// or rfc2217://, a serial device server on the network.
// A vanished adapter or a dropped connection is signalled as portFailed from the event loop, never from
// inside a write.
#pragma once

#include <QElapsedTimer>
#include <QSerialPort>
#include <QStringList>

#include "link/qt/NetworkLinkPort.h"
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

  // Ports tried after the system's own, in this order (pseudo-terminals, tcp:// and rfc2217:// names).
  void setExtraPorts(const QStringList& ports) { extraPorts_ = ports; }
  const QStringList& extraPorts() const { return extraPorts_; }
  // Whether the system's serial ports are listed at all (tests list only their own ports).
  void setListSystemPorts(bool list) { listSystemPorts_ = list; }
  // The one port the user chose to search (a tcp:// or rfc2217:// name, or a serial port); while set, the
  // search tries it alone. Empty: the system's ports and the extra ones, as before.
  void setChosenPort(const QString& port) { chosenPort_ = port; }
  const QString& chosenPort() const { return chosenPort_; }

  std::vector<std::string> ListPorts() override;
  bool Open(const std::string& name) override;
  void Close() override;
  bool IsOpen() const override;
  bool Write(const Bytes& frame) override;
  void Pause(int milliseconds) override;

  void Drain(int timeoutMs = 200) override;
  QString portName() const { return onNetwork_ ? networkName_ : serial_.portName(); }
  // Why the named network port failed or stayed silent when it was last tried ("connection refused");
  // empty for a serial port and for a network port that has not been tried or that answered.
  std::string problemWith(const std::string& name) const;
  // The network side, while a network name is open (tests look at its COM port session).
  const NetworkLinkPort& network() const { return network_; }

 private:
  void onReadyRead();
  void onError(QSerialPort::SerialPortError error);

  QSerialPort serial_;
  QElapsedTimer clock_;
  void noteNetworkProblem();

  NetworkLinkPort network_;
  bool onNetwork_ = false;
  QString networkName_;
  std::vector<std::pair<std::string, std::string>> problems_;  // network name, last problem
  QString chosenPort_;
  QStringList extraPorts_;
  bool listSystemPorts_ = true;
  bool failureQueued_ = false;
  int generation_ = 0;
};

}  // namespace sonexa::link
