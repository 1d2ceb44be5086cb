/*
 * Picks the state word written for a translation. Each choice turns on one test: whether the state
 * kept in the unit's extensions still agrees with the status. If so, the kept state is normally
 * written, otherwise a word derived from the status. A kept state is handed back as a pointer or
 * view into the caller's strings, so those must outlive it.
 */
#include "export_unit/written_state.hpp"

#include "xliff/states.hpp"

namespace pavix::export_unit {

std::string_view status_word(std::optional<unit::NativeStatus> status) {
  return status ? unit::status_name(*status) : "unknown";
}

bool kept_state_stands(std::string_view status_word, std::optional<std::string_view> state) {
  return state && xliff::kept_state_stands(*state, xliff::status_from_word(status_word));
}

const std::string* kept_state_of(const unit::StringPairs& extensions) {
  const std::string* state = nullptr;
  for (const auto& [key, value] : extensions) {
    // No early exit: if the key occurs twice, the last entry wins.
    if (key == xliff::kKeptStateExtension) state = &value;
  }
  return state;
}

const std::string* standing_kept_state(std::optional<unit::NativeStatus> status,
                                       const unit::StringPairs& extensions) {
  const std::string* state = kept_state_of(extensions);
  return kept_state_stands(status_word(status), state_of(state)) ? state : nullptr;
}

std::optional<std::string_view> xliff_target_state(std::string_view status_word,
                                                   std::optional<std::string_view> state) {
  if (kept_state_stands(status_word, state)) return *state;
  return xliff::xliff12_state(xliff::status_from_word(status_word));
}

std::string_view sheet_status_cell(std::string_view status_word,
                                   std::optional<std::string_view> state, bool translated) {
  if (kept_state_stands(status_word, state)) {
    // A standing "new" is not returned as it is: with a translation it becomes
    // "needs-translation", without one it falls through to the status word.
    if (*state != "new") return *state;
    if (translated) return "needs-translation";
  }
  return status_word == "unknown" ? std::string_view() : status_word;
}

}  // namespace pavix::export_unit
