// The two setup slots A and B of an A/B comparison, each a whole image, living for the session. The
// slot that is active is the setup the processor holds now: edits made while it is active belong to it,
// so its stored copy is taken from the live image when the other slot becomes active. A switch writes only
// the words that differ between the live image and the other slot.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "model/ParameterImage.h"
#include "model/ParameterModel.h"

namespace sonexa {

inline constexpr int kSlotA = 0;
inline constexpr int kSlotB = 1;
inline constexpr int kNoSlot = -1;

class SetupSlots {
 public:
  // The active slot, or kNoSlot before either slot holds a setup.
  int active() const { return active_; }
  // Whether a slot holds a setup (the active slot always does: the live one).
  bool holds(int slot) const;
  // Both slots hold a setup: there is something to compare.
  bool comparing() const { return holds(kSlotA) && holds(kSlotB); }
  // The slot that is not `slot`.
  static int other(int slot) { return slot == kSlotA ? kSlotB : kSlotA; }

  // The setup a slot holds: the live image for the active slot, its stored copy for the other one;
  // nothing for an empty slot.
  std::optional<ParameterImage> setup(int slot, const ParameterImage& live) const;

  // The slot takes the live setup. Without an active slot it becomes the active one; storing into the
  // active slot changes nothing (it is the live setup).
  void store(int slot, const ParameterImage& live);

  // The words to store to make `slot` the live setup: the setup words that differ between the live image
  // and the slot's copy. Empty when the slot is active or empty (nothing to write).
  std::vector<WordValue> switchWords(int slot, const ParameterImage& live) const;

  // Makes `slot` active. The slot left keeps the live setup as it is now (call before the slot's words are
  // stored); an empty slot made active starts as a copy of the live setup.
  void activate(int slot, const ParameterImage& live);

 private:
  std::array<std::optional<ParameterImage>, 2> stored_;
  int active_ = kNoSlot;
};

}  // namespace sonexa
