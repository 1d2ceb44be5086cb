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
  // (str or None); `roots`: the reader's gettext plural-root dict.
  RecordMapper(nanobind::handle version, nanobind::handle source_locale,
               nanobind::handle target_locale, nanobind::handle roots);

  nanobind::object map_one(nanobind::handle record);
  // Appends the pairs of `records` (a list) to `out` in order; returns the failure that
  // stopped it, or null when every record was mapped.
  std::exception_ptr map_batch(nanobind::handle records, std::vector<nanobind::object>& out);

 private:
  struct Prepared;
  Prepared prepare(nanobind::handle record) const;
  nanobind::object finish(Prepared& prepared) const;

  std::string version_;
  nanobind::object source_locale_, target_locale_;
  nanobind::dict roots_;
  UnitRecords records_;
};

// The comments of the numbered note keys, in the order of their numbers; the keys are
// removed from `extensions`.
nanobind::list take_unit_notes(nanobind::dict extensions, const UnitRecords& records);

}  // namespace pavix::xliff::binding
