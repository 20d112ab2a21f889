// A pseudo-terminal pair standing in for the serial cable between program and simulated processor.
// The slave end is held open here too, so the master survives the program closing and reopening the port.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace sonexa::device {

// A pseudo-terminal pair that stands in for a serial cable: the processor side talks on the
// master, the program opens the slave path like any serial port. Both ends are in raw mode at
// 115200 baud, 8N1, no flow control. The slave stays open here as well, so the master keeps
// working while the program closes and reopens the port.
class Pty {
 public:
  Pty() = default;
  ~Pty();
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
  Pty(Pty&& other) noexcept;
  Pty& operator=(Pty&& other) noexcept;

  // Creates the pair. The master is non-blocking and close-on-exec. False (with `error` set) when
  // the system has no pseudo-terminal to give.
  bool open(std::string* error = nullptr);
  // Frees both ends.
  void close();
  // The cable is pulled: the master closes, so the program's port hangs up and the slave path vanishes,
  // but the slave end stays held until close(), the next open() or destruction. Until then the system
  // cannot give the terminal's number to anyone else, and a program still trying the old name finds
  // nothing there instead of another program's terminal.
  void hangUp();

  bool isOpen() const { return master_ >= 0; }
  int masterFd() const { return master_; }
  // File name of the slave side, e.g. /dev/pts/7; empty when closed.
  const std::string& slavePath() const { return slavePath_; }

  // Reads what is waiting on the master, at most `buffer.size()` bytes: the count, 0 when nothing
  // is waiting, -1 on an error.
  long readSome(std::span<std::uint8_t> buffer);
  // Writes as much as the master takes without blocking: the count written, -1 on an error.
  long writeSome(std::span<const std::uint8_t> bytes);

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
};

}  // namespace sonexa::device
