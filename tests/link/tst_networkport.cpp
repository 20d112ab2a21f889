// Serial device servers on the network: tcp:// and rfc2217:// names, the Telnet COM port negotiation
// against a fake access server of this test's own that records every option it is sent, the 0xFF data
// byte both ways, and refused, silent and dropped connections. Real sockets on loopback only.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "link/NetworkPortName.h"
#include "link/Rfc2217.h"
#include "link/qt/NetworkLinkPort.h"
#include "link/qt/SerialLinkPort.h"

using namespace sonexa;
using namespace sonexa::link;

namespace {

constexpr std::uint8_t IAC = 255, WILL = 251, WONT = 252, DO = 253, DONT = 254, SB = 250, SE = 240;
constexpr std::uint8_t kComPort = 44, kBinary = 0;

QByteArray Raw(std::initializer_list<int> bytes) {
  QByteArray out;
  for (int b : bytes) out.append(static_cast<char>(b));
  return out;
}

// An access server that knows only what RFC 854 and 2217 say, written apart from the link's own code:
// it records every negotiation and every COM port command it receives, confirms each command with the
// value asked (code + 100), and hands the data bytes over with IAC IAC made single.
class FakeAccessServer : public QObject {
 public:
  explicit FakeAccessServer(bool agreeBinary = true, bool agreeComPort = true)
      : agreeBinary_(agreeBinary), agreeComPort_(agreeComPort) {
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      client_ = server_.nextPendingConnection();
      connect(client_, &QTcpSocket::readyRead, this, [this] { take(client_->readAll()); });
    });
  }
  QString url() const { return QStringLiteral("rfc2217://127.0.0.1:%1").arg(server_.serverPort()); }
  void send(const QByteArray& bytes) { client_->write(bytes); }
  bool connected() const { return client_ != nullptr; }

  QStringList negotiations;                    // "WILL 44", "DO 0", ...
  QList<QPair<int, QByteArray>> commands;      // COM port command code and its value bytes
  QByteArray data;                             // data bytes, unescaped

 private:
  void take(const QByteArray& bytes) {
    for (char c : bytes) {
      const auto b = static_cast<std::uint8_t>(c);
      if (inSub_) {
        if (subIac_) {
          subIac_ = false;
          if (b == SE) {
            inSub_ = false;
            if (sub_.size() >= 2 && static_cast<std::uint8_t>(sub_[0]) == kComPort) {
              const int code = static_cast<std::uint8_t>(sub_[1]);
              commands.append({code, sub_.mid(2)});
              QByteArray reply = Raw({IAC, SB, kComPort, code + 100});
              for (char v : sub_.mid(2)) {
                reply.append(v);
                if (static_cast<std::uint8_t>(v) == IAC) reply.append(v);
              }
              reply.append(Raw({IAC, SE}));
              send(reply);
            }
          } else {
            sub_.append(c);  // IAC IAC inside: one 0xFF
          }
        } else if (b == IAC) {
          subIac_ = true;
        } else {
          sub_.append(c);
        }
        continue;
      }
      if (verb_ != 0) {
        negotiations.append(QStringLiteral("%1 %2")
                                .arg(verb_ == WILL   ? "WILL"
                                     : verb_ == WONT ? "WONT"
                                     : verb_ == DO   ? "DO"
                                                     : "DONT")
                                .arg(b));
        const bool agree = b == kComPort ? agreeComPort_ : b == kBinary ? agreeBinary_ : false;
        if (verb_ == WILL) send(Raw({IAC, agree ? DO : DONT, b}));
        if (verb_ == DO) send(Raw({IAC, agree ? WILL : WONT, b}));
        verb_ = 0;
        continue;
      }
      if (iac_) {
        iac_ = false;
        if (b == IAC) {
          data.append(c);
        } else if (b == SB) {
          inSub_ = true;
          sub_.clear();
        } else if (b >= WILL) {
          verb_ = b;
        }
        continue;
      }
      if (b == IAC) {
        iac_ = true;
      } else {
        data.append(c);
      }
    }
  }

  QTcpServer server_;
  QTcpSocket* client_ = nullptr;
  bool agreeBinary_;
  bool agreeComPort_;
  bool iac_ = false;
  std::uint8_t verb_ = 0;
  bool inSub_ = false;
  bool subIac_ = false;
  QByteArray sub_;
};

// A loopback port that never answers: a listening socket whose backlog is full, so the system drops
// every further connection request unanswered, as a switched-off host on the network does.
class SilentHost {
 public:
  SilentHost() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size);
    ::listen(listener_, 0);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    // Fill the backlog: these connections are never accepted.
    for (int i = 0; i < 3; ++i) {
      const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
      fillers_.push_back(fd);
    }
  }
  ~SilentHost() {
    for (int fd : fillers_) ::close(fd);
    ::close(listener_);
  }
  int port() const { return port_; }

 private:
  int listener_ = -1;
  int port_ = 0;
  std::vector<int> fillers_;
};

// A loopback port nobody listens on: bound, never listening, so a connection is refused.
int ClosedPort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  const int port = probe.serverPort();
  probe.close();
  return port;
}

}  // namespace

class TestNetworkPort : public QObject {
  Q_OBJECT

 private slots:
  void portNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("rfc2217");
    QTest::newRow("raw TCP to an address") << "tcp://10.0.0.5:4001" << true << "10.0.0.5" << 4001 << false;
    QTest::newRow("COM port control to a name") << "rfc2217://room-12.venue:2217" << true << "room-12.venue"
                                                << 2217 << true;
    QTest::newRow("scheme in capitals") << "TCP://host:1" << true << "host" << 1 << false;
    QTest::newRow("IPv6 in brackets") << "tcp://[::1]:4001" << true << "::1" << 4001 << false;
    QTest::newRow("a trailing slash is forgiven") << "tcp://host:4001/" << true << "host" << 4001 << false;
    QTest::newRow("no port") << "tcp://host" << false << "" << 0 << false;
    QTest::newRow("port 0") << "tcp://host:0" << false << "" << 0 << false;
    QTest::newRow("port past 65535") << "tcp://host:65536" << false << "" << 0 << false;
    QTest::newRow("no host") << "rfc2217://:4001" << false << "" << 0 << false;
    QTest::newRow("a path in the host") << "tcp://host/x:4001" << false << "" << 0 << false;
    QTest::newRow("IPv6 without its bracket") << "tcp://[::1:4001" << false << "" << 0 << false;
    QTest::newRow("a serial port") << "/dev/ttyUSB0" << false << "" << 0 << false;
  }
  void portNames() {
    QFETCH(QString, name);
    QFETCH(bool, valid);
    std::string error;
    const auto address = ParseNetworkPortName(name.toStdString(), &error);
    QCOMPARE(address.has_value(), valid);
    if (!valid) {
      QVERIFY(!error.empty());
      return;
    }
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(bool, rfc2217);
    QCOMPARE(QString::fromStdString(address->host), host);
    QCOMPARE(int(address->port), port);
    QCOMPARE(address->transport == NetworkTransport::Rfc2217, rfc2217);
  }

  // The client's side of the negotiation as bytes, without a socket.
  void clientAsksOnceAndSetsTheLineWhenTheServerAgrees() {
    Rfc2217Client client;
    QCOMPARE(client.Start(), (TelnetBytes{IAC, WILL, 0, IAC, DO, 0, IAC, WILL, 44}));
    TelnetBytes data, reply;
    // Agreement to what was asked is not answered again (no negotiation loop).
    client.Receive(std::vector<std::uint8_t>{IAC, DO, 0, IAC, WILL, 0}, data, reply);
    QVERIFY(reply.empty());
    client.Receive(std::vector<std::uint8_t>{IAC, DO, 44}, data, reply);
    const TelnetBytes expected{IAC, SB, 44, 1, 0x00, 0x01, 0xC2, 0x00, IAC, SE,  // 115200
                               IAC, SB, 44, 2, 8,    IAC,  SE,                    // 8 data bits
                               IAC, SB, 44, 3, 1,    IAC,  SE,                    // no parity
                               IAC, SB, 44, 4, 1,    IAC,  SE,                    // 1 stop bit
                               IAC, SB, 44, 5, 1,    IAC,  SE,                    // no flow control
                               IAC, SB, 44, 5, 8,    IAC,  SE,                    // DTR on
                               IAC, SB, 44, 5, 11,   IAC,  SE};                   // RTS on
    QCOMPARE(reply, expected);
    QVERIFY(client.ComPortAgreed());
    QVERIFY(data.empty());
    // A repeated DO changes nothing and is not answered.
    reply.clear();
    client.Receive(std::vector<std::uint8_t>{IAC, DO, 44}, data, reply);
    QVERIFY(reply.empty());
  }

  void clientRefusesWhatItDoesNotDo() {
    Rfc2217Client client;
    client.Start();
    TelnetBytes data, reply;
    client.Receive(std::vector<std::uint8_t>{IAC, DO, 24, IAC, WILL, 1, IAC, DONT, 44}, data, reply);
    QCOMPARE(reply, (TelnetBytes{IAC, WONT, 24, IAC, DONT, 1}));  // terminal type, echo
    QVERIFY(client.ComPortRefused());
    QVERIFY(!client.ComPortAgreed());
  }

  void dataPassesTheTelnetLayerUnchanged_data() {
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("binary");
    QTest::newRow("doubled 0xFF is one data byte") << Raw({0xF5, IAC, IAC, 0x01}) << Raw({0xF5, 0xFF, 0x01})
                                                   << true;
    QTest::newRow("a command inside the data is taken out")
        << Raw({0xEE, IAC, 241, 0xBB}) << Raw({0xEE, 0xBB}) << true;
    QTest::newRow("a subnegotiation inside the data is taken out")
        << Raw({0xEE, IAC, SB, 44, 106, 0x60, IAC, SE, 0xBB}) << Raw({0xEE, 0xBB}) << true;
    QTest::newRow("in binary a NUL after CR is data") << Raw({13, 0, 5}) << Raw({13, 0, 5}) << true;
    QTest::newRow("outside binary CR NUL is CR") << Raw({13, 0, 5}) << Raw({13, 5}) << false;
  }
  void dataPassesTheTelnetLayerUnchanged() {
    QFETCH(QByteArray, wire);
    QFETCH(QByteArray, data);
    QFETCH(bool, binary);
    Rfc2217Client client;
    TelnetBytes out, reply;
    client.Start();
    if (binary) client.Receive(std::vector<std::uint8_t>{IAC, WILL, 0, IAC, DO, 0}, out, reply);
    // Byte by byte: a command cut anywhere still comes out whole.
    for (char c : wire) client.Receive(std::vector<std::uint8_t>{static_cast<std::uint8_t>(c)}, out, reply);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(out.data()), qsizetype(out.size())), data);
  }

  void outgoingDataIsEscaped() {
    Rfc2217Client client;
    TelnetBytes data, reply;
    client.Start();
    // Before the server agrees to binary, CR goes out as CR NUL; 0xFF is always doubled.
    QCOMPARE(client.Encode(std::vector<std::uint8_t>{0xFF, 13, 1}), (TelnetBytes{IAC, IAC, 13, 0, 1}));
    client.Receive(std::vector<std::uint8_t>{IAC, DO, 0}, data, reply);
    QCOMPARE(client.Encode(std::vector<std::uint8_t>{0xFF, 13, 1}), (TelnetBytes{IAC, IAC, 13, 1}));
  }

  // The whole session on a socket against the fake server.
  void negotiationAgainstAFakeServer() {
    FakeAccessServer server;
    NetworkLinkPort port;
    QByteArray received;
    QObject::connect(&port, &StreamPort::bytesReceived, [&](const QByteArray& bytes, qint64) { received += bytes; });
    QVERIFY(port.Open(server.url().toStdString()));
    // A frame written while the connection is still being made leaves once it stands.
    const Bytes frame{0xF5, 0xB1, 0x06, 0xB7, 0x00, 0x01, 0xFF, 0x00, 0xAC};
    QVERIFY(port.Write(frame));
    QTRY_COMPARE_WITH_TIMEOUT(server.commands.size(), 7, 5000);
    QCOMPARE(server.negotiations, (QStringList{"WILL 0", "DO 0", "WILL 44"}));
    const QList<QPair<int, QByteArray>> expected{{1, Raw({0x00, 0x01, 0xC2, 0x00})},
                                                 {2, Raw({8})},
                                                 {3, Raw({1})},
                                                 {4, Raw({1})},
                                                 {5, Raw({1})},
                                                 {5, Raw({8})},
                                                 {5, Raw({11})}};
    QCOMPARE(server.commands, expected);
    QTRY_COMPARE_WITH_TIMEOUT(server.data,
                              QByteArray(reinterpret_cast<const char*>(frame.data()), qsizetype(frame.size())),
                              5000);
    // The server's confirmations are the line it uses.
    QTRY_VERIFY_WITH_TIMEOUT(port.comPortSession()->Report().control.size() == 3, 5000);
    const auto& report = port.comPortSession()->Report();
    QCOMPARE(report.baudRate.value_or(0), 115200u);
    QCOMPARE(int(report.dataSize.value_or(0)), 8);
    QCOMPARE(int(report.parity.value_or(0)), 1);
    QCOMPARE(int(report.stopSize.value_or(0)), 1);
    // A 0xFF from the processor arrives single; the negotiation never reaches the assembler.
    server.send(Raw({0xF5, 0xB1, 0x06, 0xB7, 0x00, 0x01, IAC, IAC, 0x00, 0xAC}));
    QTRY_COMPARE_WITH_TIMEOUT(received, Raw({0xF5, 0xB1, 0x06, 0xB7, 0x00, 0x01, 0xFF, 0x00, 0xAC}), 5000);
  }

  void aServerWithoutComPortControlStillCarriesTheData() {
    FakeAccessServer server(/*agreeBinary=*/false, /*agreeComPort=*/false);
    NetworkLinkPort port;
    QVERIFY(port.Open(server.url().toStdString()));
    QTRY_VERIFY_WITH_TIMEOUT(port.comPortSession()->ComPortRefused(), 5000);
    port.Write(Bytes{0xF5, 13, 0xEE});
    // Outside binary mode the CR goes out as CR NUL, which the server reads as CR.
    QTRY_COMPARE_WITH_TIMEOUT(server.data, Raw({0xF5, 13, 0, 0xEE}), 5000);
    QVERIFY(server.commands.isEmpty());
  }

  void rawTcpCarriesBytesAsTheyAre() {
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    NetworkLinkPort port;
    QByteArray received;
    QObject::connect(&port, &StreamPort::bytesReceived, [&](const QByteArray& bytes, qint64) { received += bytes; });
    QVERIFY(port.Open(QStringLiteral("tcp://127.0.0.1:%1").arg(server.serverPort()).toStdString()));
    port.Write(Bytes{0xF5, 0xFF, 13, 0});
    QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), 5000);
    QTcpSocket* peer = server.nextPendingConnection();
    QTRY_COMPARE_WITH_TIMEOUT(peer->bytesAvailable(), 4, 5000);
    QCOMPARE(peer->readAll(), Raw({0xF5, 0xFF, 13, 0}));
    peer->write(Raw({0xEE, 0xFF}));
    QTRY_COMPARE_WITH_TIMEOUT(received, Raw({0xEE, 0xFF}), 5000);
  }

  // Refused, silent and dropped connections as the link sees them.
  void refusedConnectionIsAFailedPort() {
    NetworkLinkPort port;
    int failures = 0;
    QObject::connect(&port, &StreamPort::portFailed, [&] { ++failures; });
    QVERIFY(port.Open(QStringLiteral("tcp://127.0.0.1:%1").arg(ClosedPort()).toStdString()));
    port.Write(Bytes{0xF5});
    QTRY_COMPARE_WITH_TIMEOUT(failures, 1, 5000);
    QVERIFY(!port.IsOpen());
    QCOMPARE(QString::fromStdString(port.lastProblem()), QStringLiteral("connection refused"));
  }

  void aHostThatNeverAnswersIsSilentNotFailed() {
    SilentHost host;
    NetworkLinkPort port;
    int failures = 0;
    QObject::connect(&port, &StreamPort::portFailed, [&] { ++failures; });
    QVERIFY(port.Open(QStringLiteral("tcp://127.0.0.1:%1").arg(host.port()).toStdString()));
    QVERIFY(port.Write(Bytes{0xF5}));
    QTest::qWait(300);  // a silent host: whatever is waited for, nothing comes
    QCOMPARE(failures, 0);
    QVERIFY(!port.Connected());
    port.Close();
    QCOMPARE(QString::fromStdString(port.lastProblem()), QStringLiteral("the host did not answer"));
  }

  void droppedConnectionIsReportedOnceAndNotAfterReopening() {
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    const std::string name = QStringLiteral("tcp://127.0.0.1:%1").arg(server.serverPort()).toStdString();
    SerialLinkPort port;
    int failures = 0;
    QObject::connect(&port, &StreamPort::portFailed, [&] { ++failures; });
    QVERIFY(port.Open(name));
    QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), 5000);
    QTcpSocket* peer = server.nextPendingConnection();
    QVERIFY(port.IsOpen());
    peer->close();  // the device server hangs up
    QTRY_COMPARE_WITH_TIMEOUT(failures, 1, 5000);
    QVERIFY(!port.IsOpen());
    QCOMPARE(QString::fromStdString(port.problemWith(name)),
             QStringLiteral("the connection was closed by the other end"));
    // Reopened, the line works again and the old failure is not reported a second time.
    QVERIFY(port.Open(name));
    QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), 5000);
    QTest::qWait(50);
    QCOMPARE(failures, 1);
    QVERIFY(port.IsOpen());
    QCOMPARE(port.portName(), QString::fromStdString(name));
  }
};

QTEST_GUILESS_MAIN(TestNetworkPort)
#include "tst_networkport.moc"
