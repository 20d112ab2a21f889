// The link port on a serial device server across the network (QTcpSocket): tcp://HOST:PORT carries the
// processor's bytes as they are, rfc2217://HOST:PORT wraps them in Telnet and sets the server's line to
// 115200 8N1 without flow control. A refused, dropped or failed connection is reported like a pulled
// cable, through portFailed from the event loop; a host that never answers is simply silent.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <memory>
#include <string>

#include "link/NetworkPortName.h"
#include "link/Rfc2217.h"
#include "link/qt/StreamPort.h"

namespace sonexa::link {

class NetworkLinkPort : public StreamPort {
  Q_OBJECT

 public:
  explicit NetworkLinkPort(QObject* parent = nullptr);
  ~NetworkLinkPort() override;

  // Nothing to list: network ports are only those the user names.
  std::vector<std::string> ListPorts() override { return {}; }
  // Starts connecting to a tcp:// or rfc2217:// name; false only for a name that is not one. Frames
  // written while the connection is being made leave once it stands.
  bool Open(const std::string& name) override;
  void Close() override;
  bool IsOpen() const override;
  bool Write(const Bytes& frame) override;
  void Pause(int milliseconds) override;

  void Drain(int timeoutMs = 200) override;
  // Whether the connection stands (not only being made).
  bool Connected() const;
  // Why the last opened connection failed or stays silent, in one line ("connection refused", "the host
  // did not answer"); empty while nothing went wrong.
  const std::string& lastProblem() const { return problem_; }
  // The COM port session of an rfc2217:// connection, null for tcp://.
  const Rfc2217Client* comPortSession() const { return session_.get(); }

 private:
  void onConnected();
  void onReadyRead();
  void onError(QAbstractSocket::SocketError error);
  void send(const TelnetBytes& bytes);
  void flushHeld();

  QTcpSocket socket_;
  QElapsedTimer clock_;
  std::unique_ptr<Rfc2217Client> session_;
  QByteArray held_;  // data held back while the server has suspended the flow
  std::string problem_;
  bool open_ = false;
  bool failureQueued_ = false;
  int generation_ = 0;
};

}  // namespace sonexa::link
