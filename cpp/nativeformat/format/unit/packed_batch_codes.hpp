// The inline codes of a batch of units in packed form (packed_tags.hpp), all in one buffer:
// a reader's worker packs each unit's codes as soon as the unit is projected, so that the
// thread that builds the batch's objects only copies bytes, and no unit keeps per-code records
// past its projection. The buffer and the slot lists keep their storage from batch to batch.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "unit/unit_record.hpp"

namespace pavix::unit {

class PackedBatchCodes {
 public:
  // Forgets every unit; a buffer grown past kKeptBytes by a huge batch is let go.
  void clear();

  // Opens the next unit's slot (units are numbered in the order they are opened).
  void open_unit();
  // The open unit's codes, appended to the buffer by `write(buffer)`; when it appends nothing
  // (or the unit's codes are set neither way) the unit has none.
  template <class Write>
  void write_tags(Write write) {
    const std::size_t at = bytes_.size();
    write(bytes_);
    if (bytes_.size() > at) units_.back().tags = Slot{at, bytes_.size() - at};
  }
  // The open unit's next target (in the order of the record's targets), its codes appended
  // by `write(buffer)` as write_tags appends the unit's.
  template <class Write>
  void write_target_tags(Write write) {
    std::optional<Slot>& slot = targets_.emplace_back();
    ++units_.back().targets;
    const std::size_t at = bytes_.size();
    write(bytes_);
    if (bytes_.size() > at) slot = Slot{at, bytes_.size() - at};
  }
  // Leaves the open unit without codes, as it was opened (after a failure while writing it).
  void discard_open_unit();
  // Moves the codes the record holds (the unit's and each target's) into the open unit's
  // slot, leaving the record without them.
  void take(UnitRecord& record);

  std::size_t units() const { return units_.size(); }
  // The packed codes of unit `unit`, none when it has none.
  std::optional<std::string_view> tags(std::size_t unit) const;
  // Those of its target at `target` (its position in the record's targets).
  std::optional<std::string_view> target_tags(std::size_t unit, std::size_t target) const;

  static constexpr std::size_t kKeptBytes = 16 * 1024 * 1024;

 private:
  struct Slot {
    std::size_t at = 0;
    std::size_t size = 0;
  };
  struct UnitSlots {
    std::optional<Slot> tags;
    std::size_t first_target = 0;
    std::size_t targets = 0;
    std::size_t first_byte = 0;  // the buffer's size when the unit was opened
  };
  std::string_view view(const Slot& slot) const { return {bytes_.data() + slot.at, slot.size}; }

  std::string bytes_;
  std::vector<UnitSlots> units_;
  std::vector<std::optional<Slot>> targets_;
};

}  // namespace pavix::unit
