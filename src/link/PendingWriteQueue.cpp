// Pushing and popping the pending write ring; see PendingWriteQueue.h.
// A full ring overwrites its newest entry rather than advancing, so it can never wrap round to look empty.

#include "link/PendingWriteQueue.h"

namespace sonexa::link {

void PendingWriteQueue::QueuePush(int address, int value) {
  if (Empty()) {
    ++writeIndex_;
  } else if (address_[writeIndex_] == address) {
    // same parameter as the newest waiting entry: only its value changes
  } else if ((writeIndex_ + 1) % kSize == readIndex_) {
    // ring full: the newest entry gives way, so a full ring never looks empty
  } else {
    ++writeIndex_;
  }
  writeIndex_ %= kSize;
  address_[writeIndex_] = address;
  value_[writeIndex_] = value;
}

int PendingWriteQueue::QueuePop() {
  if (!Empty()) readIndex_ = (readIndex_ + 1) % kSize;
  return readIndex_;
}

}  // namespace sonexa::link
