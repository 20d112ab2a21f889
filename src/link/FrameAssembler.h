// The receive assembler: turns bytes from the serial port, in whatever pieces they arrive, into whole
// messages. A partial message is dropped once it has waited longer than the port's read timeout allows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "link/FrameCodec.h"
#include "link/FrameDispatcher.h"
#include "link/LinkSignals.h"

namespace sonexa {

// Turns the bytes arriving from the processor into whole messages. A ShortFrame (EE BB / EE AA) sets
// DeviceAnswered, AckReceived and SyncSignal := 1; a DataFrame goes to the dispatcher and, when the
// dispatcher took it (its checksum matched), marks the block words it carried and sets SyncSignal := 2.
//
// Phases: 0 hunting for EE or F5 (other bytes are dropped), 1 reading the header (F5 B1 LEN CMD, or the
// second byte of a ShortFrame), 2 waiting until the whole body (LEN - 1 bytes) has arrived. A header with a
// wrong second mark, a command other than B7/B0 or a length byte below 4 is dropped and hunting resumes
// after it. Bytes not taken yet are kept until the next call, so several messages in one chunk and messages
// split over chunks are both handled. A partial message is dropped on Reset() and when further bytes arrive
// after it has waited longer than the port's read timeout (1000 ms + 100 ms per missing byte); hunting then
// starts in the new bytes. It never blocks and counts only bytes it was given.
//
// When a body is taken it logs "缓存长度K:C:L=N N L": N the bytes waiting when that message's turn began
// (the unconsumed bytes received so far), L the body length.
class FrameAssembler {
 public:
  FrameAssembler(LinkSignals& linkSignals, FrameDispatcher& dispatcher);

  // Diagnostic log for the buffer-count line and dropped partial messages; may be null.
  void setDiagnosticLog(DiagnosticLog* log) { log_ = log; }

  // Takes the bytes that arrived (e.g. one readAll()) and the arrival time in ms on any monotonic clock.
  void OnBytesReceived(std::span<const uint8_t> bytes, int64_t nowMs);
  void OnBytesReceived(const uint8_t* data, std::size_t count, int64_t nowMs) {
    OnBytesReceived(std::span<const uint8_t>(data, count), nowMs);
  }

  // Drops any partial message and starts hunting again (port opened, closed or a new search).
  void Reset();

  // State, for the link controller and tests.
  int RxPhase() const { return phase_; }
  int RxExpected() const { return expected_; }
  int RxCount() const { return count_; }
  // Bytes of the message being assembled, starting with its first byte.
  const Bytes& RxBuffer() const { return buffer_; }
  // Bytes received but not taken into a message yet (a body still incomplete).
  std::size_t PendingBytes() const { return pending_.size() - pendingPos_; }

 private:
  void process();
  void dropPartial(int64_t waitedMs);
  void log(const std::string& line);

  LinkSignals& signals_;
  FrameDispatcher& dispatcher_;
  DiagnosticLog* log_ = nullptr;

  int phase_ = 0;
  int expected_ = 0;
  int count_ = 0;
  Bytes buffer_;
  Bytes pending_;  // received bytes; those before pendingPos_ are already taken
  std::size_t pendingPos_ = 0;
  int64_t lastArrivalMs_ = 0;
};

}  // namespace sonexa
