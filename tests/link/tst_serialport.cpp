// The serial transport on a pseudo-terminal: the far end stands in for the processor's cable.

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <QtTest>
#include <cstdlib>

#include "link/FrameCodec.h"
#include "link/qt/SerialLinkPort.h"

using namespace sonexa;
using namespace sonexa::link;

namespace {

// The processor's end of a pseudo-terminal pair, raw and non-blocking.
class FarEnd {
 public:
  // A failed step returns early and leaves path_ empty, so ok() is false even when the descriptor
  // was opened; the destructor still closes it. O_NONBLOCK is what lets Read() return when nothing
  // is waiting.
  FarEnd() {
    fd_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0 || grantpt(fd_) != 0 || unlockpt(fd_) != 0) return;
    path_ = QString::fromLocal8Bit(ptsname(fd_));
    termios t{};
    tcgetattr(fd_, &t);
    // Raw mode switches off echo, line editing and flow control. Frames are binary: the connect
    // frame holds 0x11, which software flow control would take as XON and swallow.
    cfmakeraw(&t);
    tcsetattr(fd_, TCSANOW, &t);
  }
  ~FarEnd() { Close(); }
  // Marking the descriptor as -1 makes a second call harmless, such as the one from the
  // destructor.
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  bool ok() const { return fd_ >= 0 && !path_.isEmpty(); }
  const QString& path() const { return path_; }
  // The bytes must go out in a single call; a short write counts as a test failure.
  void Write(const QByteArray& bytes) {
    QCOMPARE(::write(fd_, bytes.constData(), bytes.size()), ssize_t(bytes.size()));
  }
  // Drains what has arrived and returns at once, with an empty array if there is nothing, so it
  // can be polled.
  QByteArray Read() {
    QByteArray out;
    char buffer[256];
    ssize_t n;
    while ((n = ::read(fd_, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<int>(n));
    return out;
  }

 private:
  int fd_ = -1;
  QString path_;
};

}  // namespace

class TestSerialPort : public QObject {
  Q_OBJECT

 private slots:
  void framesTravelBothWays() {
    FarEnd far;
    QVERIFY(far.ok());
    SerialLinkPort port;
    QByteArray received;
    QList<qint64> times;
    // The port may deliver one write in several pieces, so the bytes are joined and a time is
    // noted for each piece.
    QObject::connect(&port, &StreamPort::bytesReceived, [&](const QByteArray& bytes, qint64 nowMs) {
      received += bytes;
      times.append(nowMs);
    });
    // A pseudo-terminal has no modem lines; opening succeeds all the same.
    QVERIFY(port.Open(far.path().toStdString()));
    QVERIFY(port.IsOpen());

    QVERIFY(port.Write(EncodeLinkControl(LinkConnect)));
    QByteArray atFarEnd;
    // The macro evaluates the expression again on every try while events are processed, so +=
    // gathers a frame that arrives in parts.
    QTRY_COMPARE(atFarEnd += far.Read(), QByteArray::fromHex("F5B106B71E3011000B"));

    far.Write(QByteArray::fromHex("EEBB"));
    QTRY_COMPARE(received, QByteArray::fromHex("EEBB"));
    // Separates the two writes in time. The check below asks for 15 ms instead of 20 to leave room
    // for clock rounding.
    QTest::qWait(20);
    far.Write(QByteArray::fromHex("F5B1"));
    QTRY_COMPARE(received.size(), 4);
    QVERIFY(times.size() >= 2);
    QVERIFY(times.last() >= times.first() + 15);

    port.Close();
    QVERIFY(!port.IsOpen());
    QVERIFY(!port.Write(EncodeLinkControl(LinkKeepAlive)));
  }

  void missingPortDoesNotOpen() {
    SerialLinkPort port;
    QVERIFY(!port.Open("/dev/sonexa-no-such-port"));
    QVERIFY(!port.IsOpen());
    QVERIFY(!port.Write(EncodeLinkControl(LinkConnect)));
  }

  void vanishedPortIsReportedOnce() {
    // Held by pointer so that the far end can be closed in the middle of the test while the port
    // is still open.
    auto far = std::make_unique<FarEnd>();
    QVERIFY(far->ok());
    SerialLinkPort port;
    int failures = 0;
    QObject::connect(&port, &StreamPort::portFailed, [&] { ++failures; });
    QVERIFY(port.Open(far->path().toStdString()));
    far.reset();  // the cable is gone
    // The result is not checked, because what matters is the portFailed signal and the port
    // closing itself.
    port.Write(EncodeLinkControl(LinkKeepAlive));
    QTRY_COMPARE(failures, 1);
    QVERIFY(!port.IsOpen());
    // Gives a second report time to arrive before the count is checked again.
    QTest::qWait(50);
    QCOMPARE(failures, 1);
  }

  void extraPortsFollowTheSystemOnes() {
    SerialLinkPort port;
    port.setExtraPorts({"/tmp/a", "/tmp/b"});
    port.setListSystemPorts(false);
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(port.ListPorts(), (std::vector<std::string>{"/tmp/a", "/tmp/b"}));
    port.setListSystemPorts(true);
    const std::vector<std::string> all = port.ListPorts();
    // How many system ports exist depends on the machine, so only the last two entries are
    // compared.
    QVERIFY(all.size() >= 2);
    QCOMPARE(all[all.size() - 2], std::string("/tmp/a"));
    QCOMPARE(all.back(), std::string("/tmp/b"));
  }
};

QTEST_MAIN(TestSerialPort)
#include "tst_serialport.moc"
