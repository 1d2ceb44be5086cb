// One TMX translation unit (`tu`) read from its fragment tree: the language variants kept
// by the caller's languages, their segments' inline codes, the properties, notes and
// metadata the parse mode asks for, and the PO fields of units made from a catalogue. The
// plural roots of PO entries link units across the file; the caller keeps that table and
// completes it with the `Gettext` values returned here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "inline_codes/segment_codes.hpp"
#include "tmx/properties.hpp"
#include "xml/fragment_tree.hpp"

namespace pavix::tmx {

enum class ParseMode { kFull, kText, kTextWithStatus };

// The reader's languages, fixed for a batch of units.
struct UnitSettings {
  ParseMode mode = ParseMode::kFull;
  bool requested_target = false;             // the caller passed a target language
  std::optional<std::string> source_locale;  // canonical, when known
  std::string source_base;                   // base language of the requested source
  std::optional<std::string> target_locale;
  std::string target_base;
};

// What the walk changes on the reader: target locales found, the generated-id counter, and
// memos of the locale operations (few distinct codes per file).
struct UnitState {
  std::vector<std::string> target_locales;
  std::vector<std::string> target_languages;
  bool target_locales_changed = false;
  std::uint64_t generated_id = 0;
  std::unordered_map<std::string, std::string> locale_memo;
  std::unordered_map<std::string, std::string> base_memo;
  // `target_locales` as a set, rebuilt whenever the list was changed from outside: a file may
  // name very many languages.
  std::unordered_set<std::string> known_targets;

  const std::string& canonical_locale(const std::string& code);
  const std::string& base(const std::string& code);
  void register_target(const std::string& locale);
};

struct TargetValues {
  std::string locale;
  std::optional<std::string> text;
  std::optional<inline_codes::SegmentContent> tags;  // codes of a segment that has any
};

// The PO plural data of a unit; the caller links it to the entry's root unit.
struct Gettext {
  bool plural = false;  // has an index or a plural msgid
  std::string index;    // "0" when none was given
  std::string root_key;
  std::string msgid;  // the unit's own ("" when absent)
  std::string msgid_plural;
};

// The key the forms of one PO plural entry share: its entry index when it has one, else the
// unit id up to its bracketed form number ("files[1]" -> "files").
std::string plural_root_key(std::string_view entry_index, std::string_view unit_id);

struct UnitValues {
  std::string unit_id;
  std::string source;
  std::optional<inline_codes::SegmentContent> source_tags;  // structured segments only
  std::optional<std::string> target;                        // legacy single target
  std::optional<inline_codes::SegmentContent> target_tags;
  std::vector<TargetValues> targets;
  int status_code = 0;  // classifier code; 5 (draft) for a fuzzy PO entry
  bool has_properties = false;
  ParsedProperties properties;
  OrderedTexts extensions;              // property extensions, unit_id, PO keys
  std::vector<CommentValues> comments;  // notes and PO comments, merged
  Gettext gettext;
};

// Reads `tu`. Throws ValueError only through the tree (which was parsed before).
UnitValues read_unit(const xml::FragmentTree& tree, xml::FragmentTree::NodeIndex tu,
                     const UnitSettings& settings, UnitState& state);

// A unit read without a requested target language whose file holds one language beside the
// source: its translation, kept in `targets`, is its `target` too, with its codes.
void adopt_only_target(UnitValues& unit);

// The `tu` of a reader's fragment: the root itself when it is a `tu`, else the first direct
// child of the root that is. Throws ValueError "Native TMX parser returned an invalid unit
// fragment" when there is none.
xml::FragmentTree::NodeIndex unit_element(const xml::FragmentTree& tree);

// The PO fields of a unit's `prop` children into `extensions`, and its PO comments; the
// plural data. `unit_id` gives the root key when no entry index is given.
Gettext read_gettext(const xml::FragmentTree& tree, xml::FragmentTree::NodeIndex tu,
                     std::string_view unit_id, OrderedTexts& extensions,
                     std::vector<CommentValues>& po_comments);

// Notes equal to a PO comment make way for it; the PO comments go last.
void merge_po_comments(std::vector<CommentValues>& comments, std::vector<CommentValues> structured);

// Whether the "flags" extension holds the word fuzzy (lower case) among its comma pieces.
bool has_fuzzy_flag(const OrderedTexts& extensions);

// The metadata attributes whose presence makes the full mode read properties.
bool has_metadata_attributes(const xml::FragmentTree& tree, xml::FragmentTree::NodeIndex tu);

}  // namespace pavix::tmx
