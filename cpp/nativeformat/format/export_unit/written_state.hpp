// The state a writer gives a unit's translation: the XLIFF target state (the state the unit
// keeps while it still stands, else the one its status is written as, xliff/states.hpp), the
// state a TMX unit carries, and what a sheet's status cell says, so that each reads back as
// what it was.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "unit/status.hpp"
#include "unit/unit_record.hpp"

namespace pavix::export_unit {

// The state `extensions` keep (xliff/states.hpp), or null.
const std::string* kept_state_of(const unit::StringPairs& extensions);
// The state `extensions` keep that still stands for `status` (none: unknown), or null.
const std::string* standing_kept_state(std::optional<unit::NativeStatus> status,
                                       const unit::StringPairs& extensions);
// A kept state found (null: none) as the functions below take it.
inline std::optional<std::string_view> state_of(const std::string* state) {
  return state ? std::optional<std::string_view>(*state) : std::nullopt;
}

// Whether the kept state `state` stands for the status named `status_word` ("unknown" for
// none).
bool kept_state_stands(std::string_view status_word, std::optional<std::string_view> state);

// The word of a record's status ("unknown" for none).
std::string_view status_word(std::optional<unit::NativeStatus> status);

// The XLIFF 1.2 `state` of a target of the status named `status_word` under the kept state
// `state`: that state while it stands, else the one the status is written as; none for
// "unknown".
std::optional<std::string_view> xliff_target_state(std::string_view status_word,
                                                   std::optional<std::string_view> state);

// A sheet's status cell for a translation of the status named `status_word` ("unknown"
// for none) under the kept state `state`: the status word, or the standing
// state itself, which the sheet reader reads back as that status and state. A translation
// (`translated`) a tool left in the state "new" is written "needs-translation", also read as
// new and unfinished: a "new" read from a sheet is a status of its own, whose translation a
// reviewer may just have written. "unknown" gives the empty cell.
std::string_view sheet_status_cell(std::string_view status_word,
                                   std::optional<std::string_view> state, bool translated);

}  // namespace pavix::export_unit
