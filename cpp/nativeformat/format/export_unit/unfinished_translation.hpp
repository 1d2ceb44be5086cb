// Whether a unit's translation is done, as every writer says it: a draft or a rejected one is
// not, nor one whose XLIFF state a translator left unfinished while its status is still the
// one that state was read as (xliff/states.hpp). A PO writer marks such an entry fuzzy, so
// msgfmt compiles none of them; the XLIFF and TMX writers write the kept state again
// (written_state.hpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "unit/status.hpp"
#include "unit/unit_record.hpp"

namespace pavix::export_unit {

// Whether `state` (null: none) is an unfinished XLIFF state that still speaks for a
// translation of the status named `status_word` ("unknown" for none).
bool unfinished_state_stands(std::string_view status_word, const std::string* state);

// A draft, a rejected translation, or one under a standing unfinished state (`translated`:
// the unit gives one; a state says nothing of a translation still to be made).
bool is_unfinished(const unit::UnitRecord& record, bool translated);

}  // namespace pavix::export_unit
