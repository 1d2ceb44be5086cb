// Projection, resolution and literalisation of whole units: the source, the legacy target
// and every per-locale target, each with its own inline codes. The first failure throws
// PlaceholderError; the unit is taken by value, so the caller's copy is never half changed.
#pragma once

#include <cstdint>
#include <span>

#include "placeholder/projection.hpp"
#include "unit/packed_batch_codes.hpp"
#include "unit/unit_record.hpp"

namespace pavix::placeholder {

// Targets are projected only with `settings.project_targets`, with the source's token prefix
// and numbering: a target placeholder that is a source placeholder by what it is (its
// argument's number, its name, its conversion and rank: source_numbering.hpp) takes that
// placeholder's token, one with no counterpart a number after the source's. Each text has its
// own tag map and entry ids.
unit::UnitRecord project_data_record(unit::UnitRecord unit, const ProjectionSettings& settings);

// The same projection on the caller's unit. Returns false when no text had anything to
// project: the unit is then exactly as it was. On failure the unit is left in an unspecified
// state (callers that must keep it intact use project_data_record).
bool project_data_record_in_place(unit::UnitRecord& unit, const ProjectionSettings& settings);

// The same projection, the unit's codes (its own and each target's) then moved into the
// unit `codes` has open, packed (the record keeps none). A unit that comes without codes (in
// its texts and its targets) is projected straight into the packed form, making no record per
// code: its targets are numbered by the tokens its source's projection writes. So is a unit
// without targets whose source's codes are as its reader gave them (codes_as_read), its codes
// packed where they lie. On failure the open unit is left without codes.
bool project_data_record_packed(unit::UnitRecord& unit, const ProjectionSettings& settings,
                                unit::PackedBatchCodes& codes);

// project_data_record_packed for a unit without tags and targets whose source's codes and
// parts its reader keeps apart, viewed in `viewed_codes` and `viewed_parts`: written straight
// into packed form when they are as read (codes_as_read), making no record per code; through
// a record made of them otherwise, and on the record road.
bool project_viewed_source_packed(unit::UnitRecord& unit, std::span<const CodeAsRead> viewed_codes,
                                  std::span<const PartAsRead> viewed_parts,
                                  const ProjectionSettings& settings,
                                  unit::PackedBatchCodes& codes);

// The road project_data_record_packed takes for the units above: straight, or through
// the records and their packing, which gives the same bytes (kept so that the two can be held
// against each other). take_packed_road sets it for every later call on every thread and
// gives the one before; units_projected_straight counts the units that took the straight road.
enum class PackedRoad { straight, records };
PackedRoad take_packed_road(PackedRoad road);
PackedRoad packed_road_taken();
std::uint64_t units_projected_straight();
// The texts of those units whose look for placeholders started where their reader's mark
// said (unit::OpenerMark) instead of at their first byte.
std::uint64_t texts_looked_through_from_marks();

// Whether the source or any target carries inline codes: only such a unit has anything to
// resolve or literalise.
bool has_inline_codes(const unit::UnitRecord& unit);

// Restores every projected token of the source and the targets; targets that came back as
// plain text are resolved against the source's projection.
unit::UnitRecord resolve_data_record(unit::UnitRecord unit);

// Keeps the tokens as literal text and removes the projected entries from every tag map.
unit::UnitRecord literalize_data_record(unit::UnitRecord unit);

}  // namespace pavix::placeholder
