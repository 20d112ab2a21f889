// The pseudo-terminal: a raw 115200 8N1 line both ways, a master that survives the program closing the
// port, and closing and moving a pair.

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <QtTest>

#include "device/Pty.h"

using namespace sonexa::device;

namespace {

// Waits until the descriptor has something to read, at most 50 ms.
void AwaitInput(int fd) {
  pollfd p{fd, POLLIN, 0};
  ::poll(&p, 1, 50);
}

// Reads from a file descriptor until `count` bytes came or a second passed.
QByteArray ReadFd(int fd, int count) {
  QByteArray got;
  QDeadlineTimer deadline(1000);
  char buf[256];
  while (got.size() < count && !deadline.hasExpired()) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) got.append(buf, n);
    if (n <= 0) AwaitInput(fd);
  }
  return got;
}

QByteArray ReadMaster(Pty& pty, int count) {
  QByteArray got;
  QDeadlineTimer deadline(1000);
  std::uint8_t buf[256];
  while (got.size() < count && !deadline.hasExpired()) {
    const long n = pty.readSome(buf);
    if (n > 0) got.append(reinterpret_cast<const char*>(buf), n);
    if (n <= 0) AwaitInput(pty.masterFd());
  }
  return got;
}

}  // namespace

class TestPty : public QObject {
  Q_OBJECT

 private slots:
  // A program that opens the port without setting it up still gets a raw 115200 8N1 line: control
  // characters that a terminal would act on (CR, ^C, XON, XOFF, DEL) pass untouched both ways.
  void slaveIsARawLine() {
    Pty pty;
    std::string error;
    QVERIFY2(pty.open(&error), error.c_str());
    const int fd = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(fd >= 0);

    termios t{};
    QCOMPARE(::tcgetattr(fd, &t), 0);
    QCOMPARE(::cfgetispeed(&t), speed_t(B115200));
    QCOMPARE(::cfgetospeed(&t), speed_t(B115200));
    QCOMPARE(t.c_cflag & CSIZE, tcflag_t(CS8));
    QVERIFY(!(t.c_cflag & (PARENB | CSTOPB | CRTSCTS)));
    QVERIFY(!(t.c_lflag & (ICANON | ECHO | ISIG)));

    const QByteArray awkward("\x0D\x0A\x03\x11\x13\x7F\xF5\x00\xEE", 9);
    QCOMPARE(::write(fd, awkward.constData(), awkward.size()), ssize_t(awkward.size()));
    QCOMPARE(ReadMaster(pty, awkward.size()), awkward);

    const auto bytes =
        std::span(reinterpret_cast<const std::uint8_t*>(awkward.constData()), std::size_t(awkward.size()));
    QCOMPARE(pty.writeSome(bytes), long(awkward.size()));
    QCOMPARE(ReadFd(fd, awkward.size()), awkward);
    ::close(fd);
  }

  // The master keeps working after the program closed the port, and nothing is waiting to be read.
  void survivesTheProgramClosingThePort() {
    Pty pty;
    QVERIFY(pty.open());
    int fd = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(fd >= 0);
    ::close(fd);
    std::uint8_t buf[16];
    QCOMPARE(pty.readSome(buf), 0L);
    fd = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, "\xF5", 1), ssize_t(1));
    QCOMPARE(ReadMaster(pty, 1), QByteArray("\xF5"));
    ::close(fd);
  }

  void closeAndMove() {
    Pty a;
    QVERIFY(a.open());
    const std::string path = a.slavePath();
    Pty b(std::move(a));
    QVERIFY(!a.isOpen());
    QCOMPARE(b.slavePath(), path);
    b.close();
    QVERIFY(!b.isOpen());
    QVERIFY(b.slavePath().empty());
    std::uint8_t buf[4];
    QCOMPARE(b.readSome(buf), -1L);
  }
};

QTEST_MAIN(TestPty)
#include "tst_pty.moc"
