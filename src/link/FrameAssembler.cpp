// The frame assembler's byte-by-byte state machine; see FrameAssembler.h.
// Bytes not yet taken stay pending between calls, so one call may complete several messages or none.

#include "link/FrameAssembler.h"

#include <string>

namespace sonexa {

FrameAssembler::FrameAssembler(LinkSignals& linkSignals, FrameDispatcher& dispatcher)
    : signals_(linkSignals), dispatcher_(dispatcher) {}

void FrameAssembler::log(const std::string& line) {
  if (log_) log_->appendLine(line);
}

void FrameAssembler::Reset() {
  phase_ = 0;
  expected_ = 0;
  count_ = 0;
  buffer_.clear();
  pending_.clear();
  pendingPos_ = 0;
}

void FrameAssembler::dropPartial(int64_t waitedMs) {
  const std::size_t have = phase_ == 2 ? 4 + PendingBytes() : buffer_.size();
  const std::size_t want =
      phase_ == 2 ? 4 + static_cast<std::size_t>(expected_) : buffer_.size() + (expected_ - count_);
  log("incomplete message dropped after " + std::to_string(waitedMs) + " ms: " + std::to_string(have) +
      " of " + std::to_string(want) + " bytes received");
  Reset();
}

void FrameAssembler::OnBytesReceived(std::span<const uint8_t> bytes, int64_t nowMs) {
  if (bytes.empty()) return;
  if (phase_ != 0) {
    // A partial message waits at most as long as a blocking read of its missing bytes would.
    const int missing = phase_ == 1 ? expected_ - count_ : expected_ - static_cast<int>(PendingBytes());
    const int64_t waited = nowMs - lastArrivalMs_;
    if (waited > kReadTimeoutBaseMs + int64_t{kReadTimeoutPerByteMs} * missing) dropPartial(waited);
  }
  if (pendingPos_ > 0) {
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(pendingPos_));
    pendingPos_ = 0;
  }
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  lastArrivalMs_ = nowMs;
  process();
}

void FrameAssembler::process() {
  for (;;) {
    // Bytes waiting when this message's turn began: the count the buffer line reports.
    const std::size_t waiting = PendingBytes();

    if (phase_ == 0) {
      buffer_.clear();
      while (pendingPos_ < pending_.size()) {
        const uint8_t c = pending_[pendingPos_++];
        if (c == kFrameMark) {
          buffer_.push_back(c);
          phase_ = 1;
          expected_ = 3;
          count_ = 0;
          break;
        }
        if (c == kShortMark) {
          buffer_.push_back(c);
          phase_ = 1;
          expected_ = 1;
          count_ = 0;
          break;
        }
      }
      if (phase_ == 0) break;  // everything dropped, nothing to wait for
    }

    if (phase_ == 1) {
      while (count_ < expected_ && pendingPos_ < pending_.size()) {
        buffer_.push_back(pending_[pendingPos_++]);
        ++count_;
      }
      if (count_ < expected_) break;  // the rest of the header comes later
      if (expected_ == 3) {
        const uint8_t command = buffer_[3];
        const int length = buffer_[2];
        if (buffer_[1] == kFrameMark2 && (command == CmdWrite || command == CmdRead) && length >= 4) {
          phase_ = 2;
          expected_ = length - 1;  // address, payload and checksum
          count_ = 0;
        } else {
          phase_ = 0;
          expected_ = 0;
          count_ = 0;
          buffer_.clear();
          continue;
        }
      } else {
        const uint8_t second = buffer_[1];
        phase_ = 0;
        expected_ = 0;
        count_ = 0;
        buffer_.clear();
        if (second == kShortAckBB || second == kShortAckAA) {
          signals_.DeviceAnswered = 1;
          signals_.AckReceived = true;
          signals_.SyncSignal = 1;
          ++signals_.AcksReceived;
        }
        continue;
      }
    }

    if (phase_ == 2) {
      // The body is taken only once all of it is here.
      if (PendingBytes() < static_cast<std::size_t>(expected_)) break;
      log("缓存长度K:C:L=" + std::to_string(waiting) + " " + std::to_string(waiting) + " " +
          std::to_string(expected_));
      buffer_.insert(
          buffer_.end(), pending_.begin() + static_cast<std::ptrdiff_t>(pendingPos_),
          pending_.begin() + static_cast<std::ptrdiff_t>(pendingPos_ + static_cast<std::size_t>(expected_)));
      pendingPos_ += static_cast<std::size_t>(expected_);
      count_ = expected_;
      const FrameDispatcher::Outcome outcome = dispatcher_.DispatchFrame(buffer_);
      buffer_.clear();
      phase_ = 0;
      expected_ = 0;
      count_ = 0;
      // A spoilt frame is no answer: the sequencer keeps waiting and asks again.
      if (outcome.taken) {
        if (outcome.block >= 0 && outcome.block < kDataBlockCount) {
          auto& words = signals_.BlockWords[static_cast<std::size_t>(outcome.block)];
          for (int i = outcome.firstIndex; i < outcome.firstIndex + outcome.words; ++i)
            words.set(static_cast<std::size_t>(i));
        }
        signals_.SyncSignal = 2;
        ++signals_.DataFramesReceived;
      }
    }
  }
}

}  // namespace sonexa
