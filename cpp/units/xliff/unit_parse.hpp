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
#include "xliff/states.hpp"
#include "xml/fragment_tree.hpp"

namespace pavix::xliff {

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
