// The units of TMX and XLIFF records as the package's readers build them, for the roads that
// read, project and build a batch of records in one pass (the whole-file loader, the streams).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gettext_plural_forms.hpp"
#include "tmx_xliff/records.hpp"
#include "unit/unit_record.hpp"

namespace pavix::nativeformat {

// What a read asks of the units of its records.
struct RecordUnitRules {
  bool xliff = false;
  bool reads_status = true;  // not in the reader's text mode
  bool full = true;          // the reader's full mode
  std::optional<std::string> domain;
  // XLIFF targets as the stream hands them out: each target of the file a target of the unit
  // (its text, the unit's status), none made the legacy target. Otherwise a lone target is
  // the legacy target, as the whole-file loader folds it.
  bool keep_targets = false;
};

// Whether `record` is built on these roads: a simple record, or one complex only for its
// restype. Every other complex record needs the full unit parser.
bool builds_natively(const tmx_xliff::NativeXmlRecord& record);

// A simple record's unit that may be a form of a gettext plural message: what
// GettextPluralForms::assign reads of it, kept so that the forms can be linked once the
// unit's texts have been projected.
struct PluralFormCandidate {
  std::string unit_id;
  std::optional<std::string> group;
  std::string source;  // as read
};

// append_record_unit without linking the forms: what the link reads of a unit that may be
// one, in full mode and for XLIFF; nothing otherwise.
std::optional<PluralFormCandidate> append_unlinked_record_unit(
    tmx_xliff::NativeXmlRecord&& record, const RecordUnitRules& rules,
    std::vector<unit::UnitRecord>& units);

// Appends the unit of `record` (one that builds_natively) to `units`: its restype as the
// "xliff_restype" extension when not empty, an XLIFF 1.x unit without a target and an XLIFF 2
// segment without a state "new", and in
// full mode an XLIFF gettext plural form given its plural and PO keys by `plural_forms`.
void append_record_unit(tmx_xliff::NativeXmlRecord&& record, const RecordUnitRules& rules,
                        std::vector<unit::UnitRecord>& units, GettextPluralForms& plural_forms);

}  // namespace pavix::nativeformat
