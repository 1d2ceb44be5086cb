/*
 * Keeps the packed codes of a batch in one byte buffer, with a slot record per unit and one flat
 * list of target slots shared by all units. take and discard_open_unit act on the last unit
 * opened, so open_unit has to come first. The readers turn slots into views of the buffer, which
 * hold only until the buffer next changes.
 */
#include "unit/packed_batch_codes.hpp"

#include "unit/packed_tags.hpp"

namespace pavix::unit {

void PackedBatchCodes::clear() {
  units_.clear();
  targets_.clear();
  if (bytes_.capacity() > kKeptBytes) {
    // clear() would keep the capacity; swapping with an empty temporary gives the storage up.
    std::string().swap(bytes_);
  } else {
    bytes_.clear();
  }
}

void PackedBatchCodes::open_unit() {
  UnitSlots& slots = units_.emplace_back();
  slots.first_target = targets_.size();
  slots.first_byte = bytes_.size();
}

void PackedBatchCodes::discard_open_unit() {
  UnitSlots& slots = units_.back();
  bytes_.resize(slots.first_byte);
  targets_.resize(slots.first_target);
  slots.tags.reset();
  slots.targets = 0;
}

void PackedBatchCodes::take(UnitRecord& record) {
  UnitSlots& slots = units_.back();
  if (record.tags) {
    const std::size_t at = bytes_.size();
    append_tags(*record.tags, bytes_);
    slots.tags = Slot{at, bytes_.size() - at};
    record.tags.reset();
  }
  for (TargetRecord& target : record.targets) {
    // A target without codes still gets an empty slot, which keeps first_target + target correct:
    // with first_target 5, target 2 is slot 7.
    std::optional<Slot>& slot = targets_.emplace_back();
    if (!target.tags) continue;
    const std::size_t at = bytes_.size();
    append_target_tags(*target.tags, bytes_);
    slot = Slot{at, bytes_.size() - at};
    target.tags.reset();
  }
  slots.targets = record.targets.size();
}

std::optional<std::string_view> PackedBatchCodes::tags(std::size_t unit) const {
  if (unit >= units_.size() || !units_[unit].tags) return std::nullopt;
  return view(*units_[unit].tags);
}

std::optional<std::string_view> PackedBatchCodes::target_tags(std::size_t unit,
                                                              std::size_t target) const {
  if (unit >= units_.size() || target >= units_[unit].targets) return std::nullopt;
  const std::optional<Slot>& slot = targets_[units_[unit].first_target + target];
  if (!slot) return std::nullopt;
  return view(*slot);
}

}  // namespace pavix::unit
