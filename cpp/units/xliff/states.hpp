// XLIFF target states and the statuses they stand for, both ways: what a state is read as, the
// state each status is written as (so that it reads back as itself), and the states a unit
// keeps beside its status because its status says less than they do.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pavix::xliff {

// The statuses, in the order of the TranslationStatus members.
enum class Status { kNew, kDraft, kTranslated, kReviewed, kApproved, kRejected, kUnknown };

inline constexpr const char* kStatusValues[] = {"new",      "draft",    "translated", "reviewed",
                                                "approved", "rejected", "unknown"};

// The status a status word names exactly; kUnknown for anything else.
Status status_from_word(std::string_view word);
// The word of a status, as the TranslationStatus member's value.
constexpr std::string_view status_word(Status status) {
  return kStatusValues[static_cast<std::size_t>(status)];
}

// XLIFF 1.2 `state` of a target (compared lower-cased); kNew when there is no target.
// `approved`: the unit says approved="yes", a translator's confirmation, which makes a target
// its state leaves new or unknown translated.
Status xliff12_status(std::optional<std::string_view> state, bool has_target,
                      bool approved = false);
// The state the writers give a target of `status`, which xliff12_status reads back as that
// status: XLIFF 1.2's own where it has one, else a user-defined state of our own; none for
// kUnknown. (XLIFF 1.2 has no state for a draft, a reviewed or a rejected translation:
// "signed-off" reads as approved, "needs-translation" as new.)
std::optional<std::string_view> xliff12_state(Status status);
// Whether a 1.2 unit's translation is confirmed: approved="yes", or a target state that says
// it is done ("translated", "final", "signed-off", our "x-reviewed"; compared lower-cased). A
// "fuzzy" among the unit's stored gettext flags then no longer speaks for it: the
// translator's word is later.
bool xliff12_confirmed(std::optional<std::string_view> state, bool approved);
// The `approved` attribute's value that confirms ("yes", as XLIFF 1.2 spells it).
bool xliff12_approved(std::optional<std::string_view> approved);
// XLIFF 2.x `state` of a segment (compared lower-cased; absent or empty counts as "initial").
Status xliff2_status(std::string_view state);

// A state a unit keeps beside its status. XLIFF 1.2 has seven target states for a
// translation that is still to be made, reviewed or adapted ("new", "needs-translation",
// "needs-l10n", "needs-adaptation", "needs-review-translation", "needs-review-l10n",
// "needs-review-adaptation"); their statuses (xliff12_status) say less than that, some of
// them translated or reviewed. A tool's own state ("x-" and a name, which XLIFF 1.2 allows)
// reads as unknown. So a unit carries such a state in this extension: an unfinished one
// lower-cased, whose translation then stays unfinished on every road (a PO writer marks it
// fuzzy), a tool's own as written; the XLIFF and TMX writers write it again.
inline constexpr std::string_view kKeptStateExtension = "xliff_state";
// The TMX property that keeps it.
inline constexpr std::string_view kKeptStateProperty = "x-xliff-state";

// `word` as a unit keeps it (an unfinished state lower-cased, a tool's own as written), or
// none for a state the status says all of.
std::optional<std::string> kept_state(std::string_view word);
// The state a 1.2 target keeps (kept_state of its `state`), unless approved="yes" confirms
// the translation.
std::optional<std::string> xliff12_kept_state(std::optional<std::string_view> state, bool approved);
// Whether the state `word` a unit carries still speaks for it: a unit keeps such a state and
// its status is still the one the state was read as (`status`; kUnknown for none). A status
// set since says what became of the translation.
bool kept_state_stands(std::string_view word, Status status);
// Whether `word` is one of the seven unfinished states and stands for `status`.
bool unfinished_state_stands(std::string_view word, Status status);

}  // namespace pavix::xliff
