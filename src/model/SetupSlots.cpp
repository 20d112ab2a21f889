// A/B setup slots; see SetupSlots.h.
#include "model/SetupSlots.h"

namespace sonexa {

namespace {

// Slot numbers double as indexes into stored_, so kNoSlot (-1) must be turned away before the cast
// to size_t makes it a huge index.
bool Valid(int slot) {
  return slot == kSlotA || slot == kSlotB;
}

}  // namespace

bool SetupSlots::holds(int slot) const {
  if (!Valid(slot)) return false;
  return slot == active_ || stored_[static_cast<std::size_t>(slot)].has_value();
}

std::optional<ParameterImage> SetupSlots::setup(int slot, const ParameterImage& live) const {
  if (!Valid(slot)) return std::nullopt;
  if (slot == active_) return live;
  return stored_[static_cast<std::size_t>(slot)];
}

void SetupSlots::store(int slot, const ParameterImage& live) {
  if (!Valid(slot) || slot == active_) return;
  // The first store only marks the slot active and copies nothing: after store(kSlotA) both
  // entries of stored_ are still empty, and a later store(kSlotB) fills stored_[1].
  if (active_ == kNoSlot) {
    active_ = slot;
    return;
  }
  stored_[static_cast<std::size_t>(slot)] = live;
}

std::vector<WordValue> SetupSlots::switchWords(int slot, const ParameterImage& live) const {
  if (!Valid(slot) || slot == active_) return {};
  const std::optional<ParameterImage>& target = stored_[static_cast<std::size_t>(slot)];
  if (!target) return {};
  return DifferingWords(live, *target);
}

// Take the slot's switchWords before this call: afterwards the slot is active and its copy is
// gone, so switchWords returns an empty list.
void SetupSlots::activate(int slot, const ParameterImage& live) {
  if (!Valid(slot) || slot == active_) return;
  if (active_ != kNoSlot) stored_[static_cast<std::size_t>(active_)] = live;
  // The slot made active is the live setup from now on; its copy would only go stale.
  stored_[static_cast<std::size_t>(slot)].reset();
  active_ = slot;
}

}  // namespace sonexa
