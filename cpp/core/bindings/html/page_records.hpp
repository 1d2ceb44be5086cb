// The units of an HTML pass as the data model's records, taken from the pass a batch at a
// time without the interpreter lock.
#pragma once

#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "html/page_pass.hpp"
#include "placeholder/unit_operations.hpp"
#include "record_binding/unit_placeholder_projector.hpp"
#include "unit/packed_batch_codes.hpp"
#include "unit/tag_kind.hpp"
#include "unit/unit_record.hpp"

namespace pavix::html::binding {

// The inline codes and parts of a block's source as the page gave them, each code's kind
// read already: a whole-file import packs them from here, making no record per code.
struct CodesApart {
  std::vector<inline_codes::InlineCode> codes;
  std::vector<inline_codes::SegmentPart> parts;
  std::vector<unit::TagKind> kinds;  // per code
};

// A finished unit, or the failure that ends the pass at this place (`error` set). The source's
// codes are in the record's tags, or, for a unit of a whole-file import, apart.
struct FinishedUnit {
  std::string id;
  unit::UnitRecord record;
  std::exception_ptr error;
  std::optional<CodesApart> apart{};
};

// A unit as the pass gave it, before its record is made, or the failure that ends the pass
// at this place (`error` set).
struct ReadyUnit {
  NumberedUnit unit;
  std::exception_ptr error;
};

// The record of a unit as the data model holds it.
unit::UnitRecord unit_record(PageUnit&& unit);
// The same, the source's codes kept apart (see CodesApart).
FinishedUnit finished_unit(ReadyUnit&& ready);
// Moves codes kept apart into the record's tags, for a unit that is not projected.
void keep_codes_in_record(FinishedUnit& unit);

// Projects a finished unit into the unit `codes` has open (the placeholder step of
// project_unit_records), its codes kept apart packed straight from where they lie.
void project_unit_into(nativeformat::RecordProjection& projection, FinishedUnit& item,
                       unit::PackedBatchCodes& codes);

// Up to `most` ready units of `pass` appended to `out` (as records, or as the pass gave them);
// a failure of the pass is appended in the place of the next unit. The units as the pass gave
// them stop too once `most_bytes` bytes of their ids and texts are taken; the bytes taken are
// given back.
void take_ready(PagePass& pass, std::size_t most, std::vector<FinishedUnit>& out);
std::size_t take_ready(PagePass& pass, std::size_t most, std::size_t most_bytes,
                       std::vector<ReadyUnit>& out);

}  // namespace pavix::html::binding
