// A unit's two translations of each locale settled by the writers' one rule
// (pavix/common/which_translation.hpp), so that code which later sees no edit marks (a spool
// file, a per-locale copy) may take a locale's `targets` entry before the legacy target.
#pragma once

#include <optional>
#include <string_view>

#include "unit/unit_record.hpp"

namespace pavix::unit {

// Where the legacy target is the edit of a locale's translation, it becomes that locale's
// entry text with the legacy target's codes (the entry's codes, which spelled the old text,
// go); where the entry of the document's target locale is the edit, the legacy target takes
// its text and codes. `document_locale` is the
// document's target locale (none: it has none). Two different translations that nothing
// tells apart raise ValueError naming `unit_id`.
void settle_translations(UnitRecord& unit, std::optional<std::string_view> document_locale,
                         std::string_view unit_id);

// The entry of `unit` that speaks for `locale` (none: no locale) by the one rule, or null; a
// unit whose entries leave it unsaid is refused.
const TargetRecord* selected_entry(const UnitRecord& unit, std::optional<std::string_view> locale,
                                   std::optional<std::string_view> document_locale,
                                   std::string_view unit_id);

// The text the one rule picks of `unit` for `locale` (none: no locale) in a document whose
// target locale is `document_locale`: a pointer into `unit`, or null for no translation.
// Refuses as settle_translations does.
const std::optional<std::string>* selected_text(const UnitRecord& unit,
                                                std::optional<std::string_view> locale,
                                                std::optional<std::string_view> document_locale,
                                                std::string_view unit_id);

}  // namespace pavix::unit
