// PO entries as units: numbering, unit ids made unique, the PO fields kept as extensions,
// comments as comment records, source/target/status under the mode, and one unit per
// plural form.
#pragma once

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "po/plural_category.hpp"
#include "po/source.hpp"
#include "unit/unit_record.hpp"
#include "unit_ids/registry.hpp"

namespace pavix::po {

// One unit as the reader hands it out: its id (unique within the catalogue) and its record.
struct PoUnit {
  std::string id;
  unit::UnitRecord record;
};

// `candidate` when the registry has not seen it, else candidate "#" n with n the candidate's
// next suffix number (2 for the first repeat), skipping numbers whose id is already taken.
// Throws pavix::OSError naming `source_path` (the catalogue read) and the temporary folder
// when the registry fails (its table moves to temporary files when it grows).
std::string register_po_unit_id(unit_ids::UnitIdRegistry& registry, std::string candidate,
                                std::string_view source_path,
                                const unit_ids::PreparedKey& prepared = {});

// The plural indexes of an entry: [0] without a msgid_plural; else 0, the indexes of its
// msgstr[n] forms and every index below the header's `nplurals` (when it counts at most
// kMaxExpectedPluralForms), ascending, without repeats: each form gettext expects is a unit,
// one the entry does not write read as an empty form. With `template_forms` (the forms are
// the target locale's, PoSource), an empty form the entry writes past them is no form of the
// language and is left out.
std::vector<std::uint32_t> collect_plural_indexes(const NativePoEntry& entry,
                                                  std::optional<std::uint32_t> nplurals,
                                                  bool template_forms = false);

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
// so they stay together and in index order across batch boundaries. Ids are made unique
// in the source's registry, so they are unique across all batches of the catalogue.
class PoUnitMapper {
 public:
  explicit PoUnitMapper(PoSource& source) : source_(source) {}

  // Up to `max_units` (at least 1) units. A read or registry failure ends the batch; the
  // units made before it are returned with it and the failing entry gives none.
  PoBatch read_po_entry(std::size_t max_units);

  // Takes back the units of a batch the caller is done with: the next batch is read into
  // their array, so the array is not freed and allocated again per batch (a large free
  // makes the allocator sweep every small free chunk, and fresh pages fault in anew), and
  // the units themselves are dropped when that batch is read, without the interpreter lock.
  void recycle(std::vector<PoUnit>&& units) { spare_ = std::move(units); }

  // Shown each entry that becomes units, with its number ("po_entry_index"), before its
  // units are made: a rewrite of the catalogue learns where the units' lines stand.
  using EntryObserver = std::function<void(std::uint64_t entry_index, const NativePoEntry&)>;
  void observe_entries(EntryObserver observer) { observer_ = std::move(observer); }

  // Shown each obsolete entry, which becomes no unit: a document read whole keeps them.
  using ObsoleteObserver = std::function<void(const NativePoEntry&)>;
  void observe_obsolete_entries(ObsoleteObserver observer) {
    obsolete_observer_ = std::move(observer);
  }

 private:
  // Appends the entry's units (the first to `out`, the rest to the queue).
  void map_entry(NativePoEntry&& entry, std::vector<PoUnit>& out);

  PoSource& source_;
  std::deque<PoUnit> queue_;
  std::vector<PoUnit> spare_;  // a finished batch's array, see recycle()
  std::uint64_t entry_counter_ = 0;
  EntryObserver observer_;
  ObsoleteObserver obsolete_observer_;
};

}  // namespace pavix::po
