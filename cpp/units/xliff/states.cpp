/*
 * Maps target states to statuses and back by comparing words, with no mutable state between calls.
 * The directions depend on each other: what xliff12_state writes, xliff12_status has to read as
 * the same status, and the kept-state checks read a word again through xliff12_status to see
 * whether it still fits. A change to one mapping therefore has to be carried through the others.
 */
#include "xliff/states.hpp"

#include <algorithm>
#include <iterator>

namespace pavix::xliff {
namespace {

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

constexpr std::string_view kUnfinishedStates[] = {"new",
                                                  "needs-translation",
                                                  "needs-l10n",
                                                  "needs-adaptation",
                                                  "needs-review-translation",
                                                  "needs-review-l10n",
                                                  "needs-review-adaptation"};

// Compares exactly, so the caller lower-cases first.
bool is_unfinished_state(std::string_view lowered) {
  return std::ranges::find(kUnfinishedStates, lowered) != std::end(kUnfinishedStates);
}

// Our own states for the statuses XLIFF 1.2 has none of.
constexpr std::string_view kDraftState = "x-draft";
constexpr std::string_view kReviewedState = "x-reviewed";
constexpr std::string_view kRejectedState = "x-rejected";

bool is_own_state(std::string_view lowered) {
  return lowered == kDraftState || lowered == kReviewedState || lowered == kRejectedState;
}

}  // namespace

// The index found is cast to the enum, so the table and the enumerators must stay in the same
// order: "approved" is at index 4, which is kApproved.
Status status_from_word(std::string_view word) {
  for (std::size_t i = 0; i < std::size(kStatusValues); ++i) {
    if (word == kStatusValues[i]) return static_cast<Status>(i);
  }
  return Status::kUnknown;
}

// The order of the tests carries the rules. Without a target even "final" gives kNew. Approval is
// asked only after the states that settle the matter, so "needs-review-l10n" stays reviewed with
// it, while "new", "x-draft" and "x-rejected" become translated. Without approval "needs-l10n"
// falls through to kUnknown.
Status xliff12_status(std::optional<std::string_view> state, bool has_target, bool approved) {
  if (!has_target) return Status::kNew;
  const std::string value = ascii_lower(state.value_or(""));
  if (value == "final" || value == "signed-off") return Status::kApproved;
  if (value == "translated" || value == "needs-review-translation") return Status::kTranslated;
  if (value == "needs-review-adaptation" || value == "needs-review-l10n" ||
      value == kReviewedState) {
    return Status::kReviewed;
  }
  if (approved) return Status::kTranslated;
  if (value == "new" || value == "needs-translation") return Status::kNew;
  if (value == kDraftState) return Status::kDraft;
  if (value == kRejectedState) return Status::kRejected;
  return Status::kUnknown;
}

std::optional<std::string_view> xliff12_state(Status status) {
  switch (status) {
    case Status::kNew:
      return "new";
    case Status::kDraft:
      return kDraftState;
    case Status::kTranslated:
      return "translated";
    case Status::kReviewed:
      return kReviewedState;
    case Status::kApproved:
      return "final";
    case Status::kRejected:
      return kRejectedState;
    case Status::kUnknown:
      return std::nullopt;
  }
  return std::nullopt;
}

// Stricter than the status: "needs-review-translation" reads as kTranslated, yet is not confirmed
// unless approved.
bool xliff12_confirmed(std::optional<std::string_view> state, bool approved) {
  if (approved) return true;
  const std::string value = ascii_lower(state.value_or(""));
  return value == "translated" || value == "final" || value == "signed-off" ||
         value == kReviewedState;
}

bool xliff12_approved(std::optional<std::string_view> approved) {
  return approved && *approved == "yes";
}

Status xliff2_status(std::string_view state) {
  const std::string value = state.empty() ? std::string("initial") : ascii_lower(state);
  if (value == "initial") return Status::kNew;
  if (value == "translated") return Status::kTranslated;
  if (value == "reviewed") return Status::kReviewed;
  if (value == "final") return Status::kApproved;
  return Status::kUnknown;
}

// "Needs-L10N" is kept as "needs-l10n", but "X-Tool" as "X-Tool". Nothing is kept for "x-" alone,
// which has no name, nor for our own states, which xliff12_state can write again from the status.
std::optional<std::string> kept_state(std::string_view word) {
  std::string lowered = ascii_lower(word);
  if (is_unfinished_state(lowered)) return lowered;
  if (lowered.size() > 2 && lowered.starts_with("x-") && !is_own_state(lowered))
    return std::string(word);
  return std::nullopt;
}

std::optional<std::string> xliff12_kept_state(std::optional<std::string_view> state,
                                              bool approved) {
  if (!state || approved) return std::nullopt;
  return kept_state(*state);
}

// The word is read again without approval, matching xliff12_kept_state, which keeps nothing for an
// approved unit. "needs-review-l10n" stands beside kReviewed and no longer does once the status is
// kApproved.
bool kept_state_stands(std::string_view word, Status status) {
  return kept_state(word) && xliff12_status(word, true) == status;
}

// `word` is matched as it stands, so it has to be lower-cased already, as kept_state returns an
// unfinished state.
bool unfinished_state_stands(std::string_view word, Status status) {
  return is_unfinished_state(word) && xliff12_status(word, true) == status;
}

}  // namespace pavix::xliff
