// Opening a raw 115200-baud pseudo-terminal and non-blocking reads and writes on its master; see Pty.h.
// readSome and writeSome return 0, not an error, when the master would block.

#include "device/Pty.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace sonexa::device {
namespace {

// Runs a pseudo-terminal pair: open() creates both ends, sets raw mode through the slave and
// non-blocking mode on the master, and stores the descriptors only after those steps succeed.
// readSome and writeSome then work on the master alone and return -1 while it is closed. hangUp()
// gives up the master and the path, close() the slave as well; open(), move assignment and the
// destructor all go through close().
bool MakeRaw(int fd) {
  termios t{};
  if (::tcgetattr(fd, &t) != 0) return false;
  ::cfmakeraw(&t);
  // cfmakeraw leaves CSTOPB, CRTSCTS and IXOFF as they were, so they are cleared here.
  t.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CRTSCTS);
  t.c_cflag |= CS8 | CLOCAL | CREAD;
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  // A blocking read on the slave waits for at least one byte, with no timeout.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  ::cfsetispeed(&t, B115200);
  ::cfsetospeed(&t, B115200);
  return ::tcsetattr(fd, TCSANOW, &t) == 0;
}

}  // namespace

Pty::~Pty() {
  close();
}

// The source is left with -1 in both descriptors, so its destructor does not close what this
// object now owns.
Pty::Pty(Pty&& other) noexcept
    : master_(std::exchange(other.master_, -1)),
      slave_(std::exchange(other.slave_, -1)),
      slavePath_(std::move(other.slavePath_)) {}

Pty& Pty::operator=(Pty&& other) noexcept {
  // Without this test a self-move would close the descriptors it is about to keep.
  if (this != &other) {
    close();
    master_ = std::exchange(other.master_, -1);
    slave_ = std::exchange(other.slave_, -1);
    slavePath_ = std::move(other.slavePath_);
  }
  return *this;
}

bool Pty::open(std::string* error) {
  close();
  int master = -1, slave = -1;
  char name[256] = {};
  auto fail = [&](const char* what) {
    // The error text is taken before the closes below, which may change errno.
    if (error) *error = std::string(what) + ": " + std::strerror(errno);
    if (master >= 0) ::close(master);
    if (slave >= 0) ::close(slave);
    return false;
  };
  if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) return fail("openpty");
  if (!MakeRaw(slave)) return fail("raw mode");
  // The existing flags are read first so that O_NONBLOCK is added to them instead of replacing
  // them.
  const int flags = ::fcntl(master, F_GETFL);
  if (flags < 0 || ::fcntl(master, F_SETFL, flags | O_NONBLOCK) != 0) return fail("non-blocking master");
  ::fcntl(master, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave, F_SETFD, FD_CLOEXEC);
  master_ = master;
  slave_ = slave;
  slavePath_ = name;
  return true;
}

void Pty::hangUp() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
  slavePath_.clear();
}

void Pty::close() {
  hangUp();
  if (slave_ >= 0) ::close(slave_);
  slave_ = -1;
}

long Pty::readSome(std::span<std::uint8_t> buffer) {
  if (master_ < 0) return -1;
  for (;;) {
    const ssize_t n = ::read(master_, buffer.data(), buffer.size());
    if (n >= 0) return n;
    // A signal arrived before any byte was moved, so the call is simply repeated.
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    return -1;
  }
}

long Pty::writeSome(std::span<const std::uint8_t> bytes) {
  if (master_ < 0) return -1;
  for (;;) {
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    return -1;
  }
}

}  // namespace sonexa::device
