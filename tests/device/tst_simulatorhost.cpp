// The simulated processor served on a pseudo-terminal and reached through a real QSerialPort: answers,
// reopening the port, delayed answers cut into pieces arriving whole and in order, and stopping.

#include <QSerialPort>
#include <QtTest>
#include <memory>
#include <vector>

#include "DeviceAnswers.h"
#include "device/qt/SimulatorHost.h"
#include "link/FrameCodec.h"

using namespace sonexa;
using namespace sonexa::device;
using namespace sonexa::device::test;

namespace {

QByteArray Qb(const Bytes& b) {
  return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

// Opens the simulator's port the way the program opens a processor's: 115200 8N1, no flow control.
bool OpenPort(QSerialPort& port, const QString& name) {
  port.setPortName(name);
  port.setBaudRate(QSerialPort::Baud115200);
  port.setDataBits(QSerialPort::Data8);
  port.setParity(QSerialPort::NoParity);
  port.setStopBits(QSerialPort::OneStop);
  port.setFlowControl(QSerialPort::NoFlowControl);
  return port.open(QIODevice::ReadWrite);
}

// Collects the answer to `request` until `bytes` have arrived or five seconds have passed. The
// simulator runs in this thread, so the event loop keeps turning while we wait.
QByteArray Exchange(QSerialPort& port, const QByteArray& request, int bytes, int* reads = nullptr) {
  QByteArray got;
  int count = 0;
  const auto connection = QObject::connect(&port, &QSerialPort::readyRead, [&] {
    got += port.readAll();
    ++count;
  });
  port.write(request);
  QDeadlineTimer deadline(5000);
  while (got.size() < bytes && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  QObject::disconnect(connection);
  if (reads) *reads = count;
  return got;
}

DeviceAnswers Split(const QByteArray& b) {
  return SplitAnswers(std::span(reinterpret_cast<const std::uint8_t*>(b.constData()), std::size_t(b.size())));
}

}  // namespace

class TestSimulatorHost : public QObject {
  Q_OBJECT

 private slots:
  // The processor behind a pseudo-terminal answers a serial port like the real one would.
  void connectAndReadABlock() {
    SimulatorHost host;
    QVERIFY2(host.start(), qPrintable(host.errorString()));
    QVERIFY(host.slavePath().startsWith("/dev/"));
    QSerialPort port;
    QVERIFY2(OpenPort(port, host.slavePath()), qPrintable(port.errorString()));

    QCOMPARE(Exchange(port, Qb(EncodeLinkControl(LinkConnect)), 2), QByteArray("\xEE\xBB"));
    QVERIFY(host.processor().connected());

    const int blockBytes = 2 * 164 + 2 * 7;
    const DeviceAnswers a = Split(Exchange(port, Qb(EncodeBlockRead(0)), blockBytes));
    QVERIFY(a.wellFormed);
    QCOMPARE(a.frames.size(), std::size_t(2));
    QCOMPARE(a.frames[1].index, 125);
    QCOMPARE(a.frames[0].words().at(7), 360);  // music low-pass wide open
    QCOMPARE(host.processor().counters().protocolErrors(), 0);
  }

  // The port may be closed and opened again (a new search) without the processor noticing.
  void portCanBeReopened() {
    SimulatorHost host;
    QVERIFY(host.start());
    for (int round = 0; round < 2; ++round) {
      QSerialPort port;
      QVERIFY(OpenPort(port, host.slavePath()));
      QCOMPARE(Exchange(port, Qb(EncodeLinkControl(LinkKeepAlive)), 2), QByteArray("\xEE\xBB"));
      port.close();
    }
    QCOMPARE(host.processor().counters().keepAlives, 2);
  }

  // Held back and cut into pieces, the answer still arrives whole and in order, in several reads.
  void delayedAnswersArriveInPieces() {
    SimulatorSettings s;
    s.faults.replyDelayMs = 30;
    s.faults.chunkMaxBytes = 5;
    s.faults.chunkGapMs = 3;
    SimulatorHost host(s);
    QVERIFY(host.start());
    QSerialPort port;
    QVERIFY(OpenPort(port, host.slavePath()));
    QElapsedTimer clock;
    clock.start();
    int reads = 0;
    const QByteArray got =
        Exchange(port, Qb(Concat({EncodeLinkControl(LinkConnect), EncodeBlockRead(29)})), 2 + 27, &reads);
    QVERIFY(clock.elapsed() >= 30);
    const DeviceAnswers a = Split(got);
    QVERIFY(a.wellFormed);
    QCOMPARE(a.order, std::string("AF"));
    QCOMPARE(a.frames[0].block, 29);
    QVERIFY(reads > 1);
  }

  // At a line speed, an answer reaches the PC no sooner than its bytes (and the request's) could cross
  // the line: block 0's 342 answer bytes and the 9 request bytes at 9600 baud take 366 ms.
  void answersTakeTheLinesTime() {
    SimulatorSettings s;
    s.baud = 9600;
    SimulatorHost host(s);
    QVERIFY(host.start());
    QSerialPort port;
    QVERIFY(OpenPort(port, host.slavePath()));
    QElapsedTimer clock;
    clock.start();
    const QByteArray got = Exchange(port, Qb(EncodeBlockRead(0)), 2 * 164 + 2 * 7);
    QVERIFY2(clock.elapsed() >= 360, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(Split(got).wellFormed);
  }

  void stopClosesThePort() {
    SimulatorHost host;
    QVERIFY(host.start());
    const QString path = host.slavePath();
    host.stop();
    QVERIFY(!host.isRunning());
    QVERIFY(host.slavePath().isEmpty());
    QSerialPort port;
    QVERIFY(!OpenPort(port, path));
  }

  // A program still trying the name of a pulled processor (tests run side by side, each with its own
  // terminals) must never reach a terminal opened meanwhile: the name is not handed out again while the
  // stopped host lives, and is free again once it is gone.
  void stoppedHostKeepsItsNameFromOthers() {
    auto host = std::make_unique<SimulatorHost>();
    QVERIFY(host->start());
    const QString path = host->slavePath();
    host->stop();
    std::vector<std::unique_ptr<SimulatorHost>> others;
    for (int i = 0; i < 4; ++i) {
      others.push_back(std::make_unique<SimulatorHost>());
      QVERIFY(others.back()->start());
      QVERIFY(others.back()->slavePath() != path);
    }
    // Restarting takes a fresh terminal and lets the old number go.
    QVERIFY(host->start());
    QVERIFY(!host->slavePath().isEmpty());
    QVERIFY(host->isRunning());
  }
};

QTEST_MAIN(TestSimulatorHost)
#include "tst_simulatorhost.moc"
