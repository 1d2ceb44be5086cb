// PO entries as units: numbering, unit ids made unique, the PO fields kept as extensions,
// comments as comment records, source/target/status under the mode, and one unit per
// plural form.
#pragma once

#include <cstdint>
#include <deque>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "po/plural_category.hpp"
#include "po/source.hpp"
#include "unit/unit_record.hpp"

namespace pavix::po {

// One unit as the reader hands it out: its id (unique within the catalogue) and its record.
struct PoUnit {
  std::string id;
  unit::UnitRecord record;
};

// The duplicate counter of unit ids (the package's unit-id registry, which spills to a
// temporary file when it grows). Failures are thrown as pavix::OSError.
class PoUnitIdRegistry {
 public:
  virtual ~PoUnitIdRegistry() = default;
  // Records `id` with the counter `start`; false when it was recorded before.
  virtual bool register_unit_id(std::string_view id, std::uint64_t start) = 0;
  // The recorded id's counter, which is then increased by one.
  virtual std::uint64_t next_unit_id_suffix(std::string_view id) = 0;
};

// `candidate` when it is new, else candidate "#" n with n the candidate's next suffix
// number (2 for the first repeat), skipping numbers whose id is already taken.
std::string register_po_unit_id(PoUnitIdRegistry& registry, std::string candidate);

// The plural indexes of an entry: [0] without a msgid_plural; else 0 and the indexes of its
// msgstr[n] forms, ascending, without repeats.
std::vector<std::uint32_t> collect_plural_indexes(const NativePoEntry& entry);

struct PoFormTexts {
  std::string source;
  std::optional<std::string> target;
};

// Source and target of form `index` under `mode` (gettext: msgid or msgid_plural, target
// the form when not empty; target_as_source: the form when not empty else that default, no
// target; source: the default, no target).
PoFormTexts select_po_plural_texts(const NativePoEntry& entry, std::uint32_t index, PoMode mode);

struct PoBatch {
  std::vector<PoUnit> units;
  std::exception_ptr error;  // the failure that ended the batch, after `units`
  bool exhausted = false;    // nothing more to read: no entry waits, no form is queued
};

// Hands out the units of a source in batches. Plural forms of one entry wait in a queue,
// so they stay together and in index order across batch boundaries.
class PoUnitMapper {
 public:
  PoUnitMapper(PoSource& source, PoUnitIdRegistry& registry)
      : source_(source), registry_(registry) {}

  // Up to `max_units` (at least 1) units. A read or registry failure ends the batch; the
  // units made before it are returned with it and the failing entry gives none.
  PoBatch read_po_entry(std::size_t max_units);

 private:
  // Appends the entry's units (the first to `out`, the rest to the queue).
  void map_entry(NativePoEntry&& entry, std::vector<PoUnit>& out);

  PoSource& source_;
  PoUnitIdRegistry& registry_;
  std::deque<PoUnit> queue_;
  std::uint64_t entry_counter_ = 0;
};

}  // namespace pavix::po
