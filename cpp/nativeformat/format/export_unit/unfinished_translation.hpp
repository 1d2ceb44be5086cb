// Whether a unit's translation is done, as every writer says it: a draft is not, nor one whose
// XLIFF state a translator left unfinished while its status is still the one that state was
// read as (xliff/unit_parse.hpp). A PO writer marks such an entry fuzzy, so msgfmt compiles
// none of them; the XLIFF and TMX writers write the carried state again.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "unit/status.hpp"
#include "unit/unit_record.hpp"

namespace pavix::export_unit {

// The unfinished XLIFF state `extensions` carry that still speaks for a translation of
// `status` (none: unknown), or null.
const std::string* standing_unfinished_state(std::optional<unit::NativeStatus> status,
                                             const unit::StringPairs& extensions);
// The same for a status named by its word ("unknown" for none).
bool unfinished_state_stands(std::string_view status_word, const std::string* state);

// A draft, or a translation under a standing unfinished state (`translated`: the unit gives
// one; a state says nothing of a translation still to be made).
bool is_unfinished(const unit::UnitRecord& record, bool translated);

}  // namespace pavix::export_unit
