// Native XLIFF records made into (unit id, Data) pairs. A simple record becomes a Data from
// its flat fields; a complex record's markup is parsed into a fragment tree and read by the
// unit engine with the interpreter lock released, a batch at a time, so no interpreter object
// exists per element. Records are mapped in order; a failure stops the batch at its record,
// the pairs before it stay valid.
#pragma once

#include <nanobind/nanobind.h>

#include <exception>
#include <string>
#include <vector>

#include "bindings/xliff/unit_records.hpp"

namespace pavix::xliff::binding {

// Record extension keys the reader consumes: numbered unit notes, and the id of the enclosing
// gettext plural group (markup the record's fragment does not include).
inline constexpr const char* kUnitNotePrefix = "__pavix_native_xliff_unit_note.";
inline constexpr const char* kPluralGroupKey = "__pavix_native_xliff_plural_group";

class RecordMapper {
 public:
  // `version`: the document's XLIFF version; `source_locale`, `target_locale`: the reader's
  // (str or None); `roots`: the reader's gettext plural-root dict; `plural_rule`: the rule
  // its plural forms carry (catalogue_plural_rule).
  RecordMapper(nanobind::handle version, nanobind::handle source_locale,
               nanobind::handle target_locale, nanobind::handle roots,
               nanobind::handle plural_rule);

  nanobind::object map_one(nanobind::handle record);
  // Appends the pairs of `records` (a list) to `out` in order; returns the failure that
  // stopped it, or null when every record was mapped.
  std::exception_ptr map_batch(nanobind::handle records, std::vector<nanobind::object>& out);

  // After the last map_batch, whose pairs are now `pairs` (the same units in the same order,
  // some replaced by new ones): the plural roots made by that batch complete the units that
  // will be handed out, not the ones they replaced.
  void follow_replaced_roots(const std::vector<nanobind::object>& pairs);

 private:
  struct Prepared;
  // A plural root made by the last batch: its id, place in the batch and Plural.
  struct BatchRoot {
    nanobind::object base;
    std::size_t index;
    nanobind::object plural;
  };

  Prepared prepare(nanobind::handle record) const;
  // The pair of a prepared record; `root_base` is set when its unit became a plural root.
  nanobind::object finish(Prepared& prepared, nanobind::object& root_base) const;

  std::string version_;
  nanobind::object source_locale_, target_locale_;
  nanobind::dict roots_;
  UnitRecords records_;
  std::vector<BatchRoot> batch_roots_;
};

// The comments of the numbered note keys, in the order of their numbers; the keys are
// removed from `extensions`.
nanobind::list take_unit_notes(nanobind::dict extensions, const UnitRecords& records);

}  // namespace pavix::xliff::binding
