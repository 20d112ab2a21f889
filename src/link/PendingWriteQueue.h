// The ring of parameter writes waiting for the processor's acknowledgement of the previous one.
// Writes coalesce: a new value for the parameter of the newest waiting entry replaces that entry's value.
#pragma once

#include <array>

namespace sonexa::link {

// Ring of parameter writes waiting for the processor to acknowledge the previous one.
// Positions run 0..499; the waiting entries are those after ReadIndex up to and including
// WriteIndex, so at most 499 entries wait at a time.
class PendingWriteQueue {
 public:
  static constexpr int kSize = 500;

  // Adds a write. A write to the parameter of the newest waiting entry, or any write while the
  // ring is full, replaces the newest entry instead of adding one.
  void QueuePush(int address, int value);
  // Takes the oldest waiting entry (if any) and returns the read position after the step.
  int QueuePop();
  // Drops every waiting entry.
  void EmptyQueue() { readIndex_ = writeIndex_; }
  // Both indexes back to 0 (the first write that leaves at once starts the ring afresh).
  void Restart() { readIndex_ = writeIndex_ = 0; }

  bool Empty() const { return readIndex_ == writeIndex_; }
  int Waiting() const { return (writeIndex_ - readIndex_ + kSize) % kSize; }
  int ReadIndex() const { return readIndex_; }
  int WriteIndex() const { return writeIndex_; }
  int QueueAddress(int position) const { return address_[position % kSize]; }
  int QueueValue(int position) const { return value_[position % kSize]; }

 private:
  std::array<int, kSize> address_{};
  std::array<int, kSize> value_{};
  int writeIndex_ = 0;
  int readIndex_ = 0;
};

}  // namespace sonexa::link
