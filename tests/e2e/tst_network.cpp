// Processors across a venue's network, end to end on loopback: the console tool and the window against
// simulated processors served on TCP as serial device servers serve them, raw and with Telnet COM port
// control; refused and unanswered hosts, connections dropped while downloading and while editing, and
// one command on many processors at once with one of them failing.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QInputDialog>
#include <QMenu>
#include <QSettings>
#include <QToolButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include "CliRun.h"
#include "ProgramRig.h"
#include "device/qt/SimulatorHost.h"
#include "link/FrameCodec.h"
#include "link/Rfc2217.h"

using namespace sonexa;
using sonexa::device::SimulatedProcessor;
using sonexa::device::SimulatorHost;

using namespace clie2e;

namespace {

// A simulated processor on loopback TCP, every word different so that a misplaced word shows, with the
// frames it receives traced.
struct NetProcessor {
  explicit NetProcessor(bool rfc2217) {
    if (!host.startTcp(QString(), 0, rfc2217)) qFatal("listen: %s", qPrintable(host.errorString()));
    host.setTrace([this](bool incoming, const std::vector<std::uint8_t>& bytes) {
      if (incoming) fromPc.append(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
      if (incoming && onIncoming) onIncoming();
    });
    for (int b = 0; b < kDataBlockCount; ++b)
      for (int i = 0; i < kRowCells; ++i) host.processor().setWord(b, i, static_cast<uint16_t>((b * 7 + i) % 200));
  }
  SimulatedProcessor& proc() { return host.processor(); }
  QString url() const { return host.url(); }
  // Block read requests received so far.
  int blockRequests() const {
    int n = 0;
    for (const Bytes& f : linke2e::SplitFrames(fromPc))
      if (f.size() == 9 && f[3] == CmdRead && f[4] == 0x1E && f[5] == 0x10) ++n;
    return n;
  }
  SimulatorHost host;
  QByteArray fromPc;
  std::function<void()> onIncoming;
};

// A loopback port nobody listens on: a connection is refused.
int ClosedPort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  const int port = probe.serverPort();
  probe.close();
  return port;
}

// A loopback port that never answers: its listening socket's backlog is full, so the system leaves every
// further connection request unanswered, as a switched-off host does.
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

const QString kLost = QStringLiteral("已断开连接!");
const QString kFailed = QStringLiteral("连接失败!");

}  // namespace

class TestNetworkEndToEnd : public QObject {
  Q_OBJECT

 private slots:
  void transports_data() {
    QTest::addColumn<bool>("rfc2217");
    QTest::newRow("tcp://") << false;
    QTest::newRow("rfc2217://") << true;
  }

  void getAndSetOverTheNetwork_data() { transports_data(); }
  void getAndSetOverTheNetwork() {
    QFETCH(bool, rfc2217);
    NetProcessor net(rfc2217);
    // A word whose bytes need escaping on a Telnet line: 0x00FF travels as FF FF 00.
    net.proc().setWord(0, 12, 0x00FF);
    const Run get = RunCli(OnlyPort(net.url()) + QStringList{"get", "0.12"});
    QVERIFY2(get.exitCode == 0, Explain(get));
    QCOMPARE(get.json().object().value("raw").toInt(), 0xFF);

    const Run set = RunCli(OnlyPort(net.url()) + QStringList{"set", "MusGainEdit1", "-3"});
    QVERIFY2(set.exitCode == 0, Explain(set));
    QCOMPARE(int(net.proc().word(0, 12)), 105);
    QCOMPARE(net.proc().counters().protocolErrors(), 0);
    if (rfc2217) {
      // The device server's line was set to the processor's.
      const auto& line = net.host.comPortServer()->Settings();
      QCOMPARE(line.baudRate, 115200u);
      QCOMPARE(int(line.dataSize), 8);
      QCOMPARE(int(line.parity), int(link::telnet::kParityNone));
      QCOMPARE(int(line.stopSize), int(link::telnet::kStopBitsOne));
      QCOMPARE(int(line.flowControl), int(link::telnet::kControlNoFlowControl));
      QVERIFY(line.dtr && line.rts);
    }
  }

  void backupAndRestoreOverTheNetwork_data() { transports_data(); }
  void backupAndRestoreOverTheNetwork() {
    QFETCH(bool, rfc2217);
    NetProcessor net(rfc2217);
    // 0xFF and CR bytes in the memory: both must survive the Telnet layer in either direction.
    net.proc().setWord(1, 2, 0xFFFF);
    net.proc().setWord(2, 3, 0x0D0D);
    QTemporaryDir dir;
    const QString file = dir.filePath("room.Nddt");
    const Run backup = RunCli(OnlyPort(net.url()) + QStringList{"backup", file});
    QVERIFY2(backup.exitCode == 0, Explain(backup));
    const device::MemoryImage saved = net.proc().memory();

    net.proc().setWord(1, 2, 0);
    net.proc().setWord(2, 3, 1);
    net.proc().setWord(20, 5, 3);
    const Run restore = RunCli(OnlyPort(net.url()) + QStringList{"restore", file});
    QVERIFY2(restore.exitCode == 0, Explain(restore));
    for (int b = 0; b < 25; ++b)
      for (int i = 0; i < BlockSizeTable[static_cast<std::size_t>(b)]; ++i)
        QVERIFY2(net.proc().word(b, i) == saved[b][i], qPrintable(QStringLiteral("block %1 index %2").arg(b).arg(i)));
    QCOMPARE(net.proc().counters().protocolErrors(), 0);
    QCOMPARE(net.host.clientsServed(), 2);
  }

  // A refused port and a host that never answers: one line, exit status 2, the reason named.
  void unreachablePortsFailWithOneLine() {
    SilentHost silent;
    const struct {
      QString port;
      QString reason;
    } cases[] = {{QStringLiteral("tcp://127.0.0.1:%1").arg(ClosedPort()), QStringLiteral("connection refused")},
                 {QStringLiteral("rfc2217://127.0.0.1:%1").arg(silent.port()),
                  QStringLiteral("the host did not answer")}};
    for (const auto& c : cases) {
      QElapsedTimer clock;
      clock.start();
      const Run run = RunCli(OnlyPort(c.port) + QStringList{"get", "0.12"});
      QVERIFY2(run.exitCode == 2, Explain(run));
      QCOMPARE(run.err, QStringLiteral("sonexa-cli: no processor found (%1: %2)\n").arg(c.port, c.reason));
      QVERIFY(run.out.isEmpty());
      // Given up as soon as a silent serial port is: a few search ticks, not a network timeout.
      QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    }
  }

  void droppedWhileDownloadingEndsTheCommand() {
    NetProcessor net(false);
    net.onIncoming = [&] {
      if (net.blockRequests() == 5) QTimer::singleShot(0, &net.host, [&] { net.host.dropClient(); });
    };
    const Run run = RunCli(OnlyPort(net.url()) + QStringList{"dump"});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.startsWith("sonexa-cli: the processor stopped answering while its memory was read") &&
                 run.err.contains("the connection was closed by the other end") &&
                 run.err.count('\n') == 1,
             qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
  }

  // One command on many processors: every one that can be reached is done, the failing one is named,
  // and the exit status says that not all succeeded.
  void eachWithOneFailing() {
    NetProcessor room1(false);
    NetProcessor room2(true);
    room1.proc().setWord(0, 12, 100);
    room2.proc().setWord(0, 12, 110);
    QTemporaryDir dir;
    const QString venue = dir.filePath("venue.txt");
    {
      QFile file(venue);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(("# first floor\nroom1 " + room1.url() + "\nroom2 " + room2.url() + "\n").toUtf8());
    }
    const QString closed = QStringLiteral("tcp://127.0.0.1:%1").arg(ClosedPort());
    QDir(dir.path()).mkdir("backups");
    const QString folder = dir.filePath("backups");

    const Run backup = RunCli({"--venue", venue, "--port", "room3=" + closed, "--jobs", "2", "backup", folder});
    QCOMPARE(backup.exitCode, 2);
    const QStringList lines = QString::fromUtf8(backup.out).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines, (QStringList{QStringLiteral("room1 (%1): saved %2/room1.Nddt").arg(room1.url(), folder),
                                 QStringLiteral("room2 (%1): saved %2/room2.Nddt").arg(room2.url(), folder),
                                 QStringLiteral("room3 (%1): exit 2: no processor found (%1: connection refused)")
                                     .arg(closed)}));
    QCOMPARE(QDir(folder).entryList(QDir::Files), (QStringList{"room1.Nddt", "room2.Nddt"}));

    const Run get = RunCli({"--venue", venue, "--port", "room3=" + closed, "--json", "get", "0.12"});
    QCOMPARE(get.exitCode, 2);
    const QJsonArray results = get.json().array();
    QCOMPARE(results.size(), 3);
    QCOMPARE(results[0]["name"].toString(), QStringLiteral("room1"));
    QCOMPARE(results[0]["port"].toString(), room1.url());
    QCOMPARE(results[0]["exit"].toInt(), 0);
    QCOMPARE(results[0]["result"]["raw"].toInt(), 100);
    QVERIFY(results[0]["error"].isNull());
    QCOMPARE(results[1]["result"]["raw"].toInt(), 110);
    QCOMPARE(results[2]["exit"].toInt(), 2);
    QVERIFY(results[2]["result"].isNull());
    QCOMPARE(results[2]["error"].toString(), QStringLiteral("no processor found (%1: connection refused)").arg(closed));

    // All reachable: exit status 0, and each room's own file goes back to its own processor.
    room1.proc().setWord(0, 12, 1);
    room2.proc().setWord(0, 12, 2);
    const Run restore = RunCli({"--venue", venue, "restore", folder});
    QVERIFY2(restore.exitCode == 0, Explain(restore));
    QCOMPARE(int(room1.proc().word(0, 12)), 100);
    QCOMPARE(int(room2.proc().word(0, 12)), 110);
  }

  // The window on a network port: a dropped connection is a lost link (a failed one while downloading),
  // and the window connects again by itself once the device server takes connections again.
  void windowReconnectsAfterADrop_data() {
    QTest::addColumn<bool>("whileOnline");
    QTest::newRow("dropped while downloading") << false;
    QTest::newRow("dropped while editing") << true;
  }
  void windowReconnectsAfterADrop() {
    QFETCH(bool, whileOnline);
    e2e::ProgramRig rig;
    NetProcessor net(true);
    rig.program->setExtraPorts({net.url()});
    if (!whileOnline) {
      net.onIncoming = [&] {
        if (net.blockRequests() == 3 && net.host.clientsServed() == 1)
          QTimer::singleShot(0, &net.host, [&] { net.host.dropClient(); });
      };
      rig.program->window.show();
      QTRY_COMPARE_WITH_TIMEOUT(rig.messages, QStringList{kFailed}, 10000);
    } else {
      QVERIFY(rig.start());
      rig.type("MusGainEdit1", QStringLiteral("-3"));
      QTRY_COMPARE_WITH_TIMEOUT(int(net.proc().word(0, 12)), 105, 5000);
      net.host.dropClient();
      QTRY_COMPARE_WITH_TIMEOUT(rig.messages, QStringList{kLost}, 5000);
      QCOMPARE(rig.find<QLabel>("LinkLabel")->text(), QStringLiteral("设备未连接"));
    }
    // No click: the quiet search finds the device server again and downloads.
    net.proc().setWord(3, 17, 135);
    QTRY_VERIFY_WITH_TIMEOUT(rig.online(), 15000);
    QCOMPARE(net.host.clientsServed(), 2);
    QCOMPARE(rig.program->model.image().device(3, 17), 135);
    QCOMPARE(rig.messages.size(), 1);
    // Edits reach the processor again.
    rig.type("MusGainEdit1", QStringLiteral("-6"));
    QTRY_COMPARE_WITH_TIMEOUT(int(net.proc().word(0, 12)), 90, 5000);
    QCOMPARE(net.proc().counters().protocolErrors(), 0);
  }

  // The window's port choice: a network address typed once is searched at once and offered again from
  // the settings; a text that is no address changes nothing.
  void windowPortChoiceTakesANetworkPort() {
    e2e::ProgramRig rig;
    QSettings().remove(QStringLiteral("link/recentNetworkPorts"));
    NetProcessor net(true);
    net.proc().setWord(3, 17, 135);
    QVERIFY(rig.start());  // on the serial port the search finds first
    QString typed;
    rig.program->dialogs.dialogSink = [&](QDialog& dialog) {
      static_cast<QInputDialog&>(dialog).setTextValue(typed);
      return true;
    };
    auto* button = rig.find<QToolButton>("PortChoiceBtn");
    auto networkAction = [&] {
      emit button->menu()->aboutToShow();
      return button->menu()->findChild<QAction*>(QStringLiteral("NetworkPortAction"));
    };

    typed = QStringLiteral("tcp://venue-pc");  // no port
    networkAction()->trigger();
    QCOMPARE(rig.messages.size(), 1);
    QVERIFY2(rig.messages.front().startsWith(QStringLiteral("不是网络端口: tcp://venue-pc")),
             qPrintable(rig.messages.front()));
    QVERIFY(rig.online());
    QVERIFY(rig.program->portChoice.recentPorts().isEmpty());

    typed = net.url();
    networkAction()->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(rig.online() && net.host.clientsServed() == 1, 10000);
    QCOMPARE(rig.program->model.image().device(3, 17), 135);
    QVERIFY2(button->text().endsWith(QStringLiteral(":%1").arg(net.host.tcpPort())), qPrintable(button->text()));
    QCOMPARE(button->toolTip(), QStringLiteral("搜索: ") + net.url());
    QCOMPARE(rig.program->portChoice.recentPorts(), QStringList{net.url()});
    QCOMPARE(QSettings().value(QStringLiteral("link/recentNetworkPorts")).toStringList(), QStringList{net.url()});
    // The menu offers it, checked, after the automatic search.
    emit button->menu()->aboutToShow();
    QStringList entries;
    for (QAction* action : button->menu()->actions())
      if (!action->isSeparator()) entries << action->text() + (action->isChecked() ? "*" : "");
    QCOMPARE(entries, (QStringList{QStringLiteral("自动搜索串口"), net.url() + "*", QStringLiteral("网络端口...")}));
    rig.program->window.grab().save(QStringLiteral(SONEXA_TEST_OUTPUT "/network-port-choice.png"));

    // Back to the serial ports.
    button->menu()->actions().front()->trigger();
    QVERIFY(rig.program->link.serialPort().chosenPort().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(rig.online(), 10000);
    QCOMPARE(rig.program->model.image().device(3, 17), rig.word(3, 17));
    QSettings().remove(QStringLiteral("link/recentNetworkPorts"));
  }
};

QTEST_MAIN(TestNetworkEndToEnd)
#include "tst_network.moc"
