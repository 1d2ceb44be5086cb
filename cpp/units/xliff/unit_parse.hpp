// One XLIFF unit read from a parsed fragment tree: a 1.2 `trans-unit`, or one 2.x `segment`
// with what it needs of its enclosing `unit`. The result is plain data (texts, inline
// content, statuses, notes, extensions, the facts the gettext plural grouping needs); the
// binding turns it into records and keeps the plural-root table, which must change objects
// already handed out. Never fails: missing pieces have fixed outcomes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xliff/inline_codes.hpp"
#include "xml/fragment_tree.hpp"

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
// Whether a 1.2 unit's translation is confirmed: approved="yes", or a target state that says
// it is done ("translated", "final", "signed-off", compared lower-cased). A "fuzzy" among the
// unit's stored gettext flags then no longer speaks for it: the translator's word is later.
bool xliff12_confirmed(std::optional<std::string_view> state, bool approved);
// The `approved` attribute's value that confirms ("yes", as XLIFF 1.2 spells it).
bool xliff12_approved(std::optional<std::string_view> approved);
// XLIFF 2.x `state` of a segment (compared lower-cased; absent or empty counts as "initial").
Status xliff2_status(std::string_view state);

// A translator's "not done yet". XLIFF 1.2 has seven target states for a translation that is
// still to be made, reviewed or adapted ("new", "needs-translation", "needs-l10n",
// "needs-adaptation", "needs-review-translation", "needs-review-l10n",
// "needs-review-adaptation"); their statuses (xliff12_status) say less than that, some of them
// translated or reviewed. So a unit carries such a state, lower-cased, in this extension, and
// its translation stays unfinished on every road: a PO writer marks it fuzzy, the XLIFF and TMX
// writers write the state again.
inline constexpr std::string_view kUnfinishedStateExtension = "xliff_state";
// The TMX property that keeps it.
inline constexpr std::string_view kUnfinishedStateProperty = "x-xliff-state";

// The unfinished state (lower-cased) a 1.2 target's `state` names, unless approved="yes"
// confirms the translation; none for any other state.
std::optional<std::string> xliff12_unfinished_state(std::optional<std::string_view> state,
                                                    bool approved);
// Whether the unfinished state `word` a unit carries still speaks for its translation: it is
// one of the seven and the unit's status is still the one it was read as (`status`; kUnknown
// for none). A status set since says what became of the translation.
bool unfinished_state_stands(std::string_view word, Status status);

// Text to text, in insertion order; setting an existing key replaces its value in place.
class Extensions {
 public:
  void set(std::string key, std::string value);
  void set_if_absent(std::string key, std::string value);
  const std::string* find(std::string_view key) const;
  const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
};

// True when the "flags" extension lists "fuzzy" (comma-separated, pieces trimmed, exact case).
bool has_fuzzy_flag(const Extensions& extensions);
bool has_fuzzy_flag(std::string_view flags);

struct FileContext {
  std::int64_t index = 0;
  std::string original;
  std::string source_locale;
  std::optional<std::string> target_locale;
  std::string data_type;
};

struct Note {
  std::string text;
  bool translator = false;  // "po-translator"; otherwise an extracted comment
};

// What the gettext plural grouping needs of a 1.2 unit that is one plural form.
struct PluralForm {
  std::string index;    // the digits of the id's "[N]" suffix, or "0"
  std::string base_id;  // the group's id, or the id before the suffix
  std::string source;   // all character data of the unit's `source`
};

struct ParsedUnit {
  std::string unit_id;
  SegmentContent source;
  bool has_target = false;
  SegmentContent target;
  Status status = Status::kNew;
  Status target_status = Status::kNew;
  std::vector<Note> notes;
  Extensions extensions;
  std::optional<PluralForm> plural;  // 1.2 only
};

// Where a 1.2 unit sits: `group_id` holds the id (possibly empty) of an enclosing group whose
// `restype` is "x-gettext-plurals" when the caller knows of one that is not in the tree (the
// record reader sends only the unit's own markup).
struct PluralGroupHint {
  std::optional<std::string> group_id;
};

ParsedUnit parse_trans_unit(const xml::FragmentTree& tree, xml::FragmentTree::NodeIndex unit,
                            const FileContext& context, const PluralGroupHint& hint = {});

ParsedUnit parse_v2_segment(const xml::FragmentTree& tree, xml::FragmentTree::NodeIndex segment,
                            const FileContext& context, std::string_view version);

}  // namespace pavix::xliff
