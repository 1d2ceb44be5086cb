/*
 * Reads one tu element into a UnitValues record. A walk over the children picks the source and
 * target variants and, depending on the parse mode, collects status words or notes that properties
 * are needed. The property record comes next, then the PO fields, which are read in every mode and
 * add to the same extensions and comments. UnitState is carried from unit to unit: it holds the
 * locale memos, the counter for generated ids and the target locales seen so far.
 */
#include "tmx/unit.hpp"

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/text/interpreter_space.hpp"
#include "pavix/text/unicode_case.hpp"
#include "tmx/locale.hpp"
#include "tmx/segment.hpp"

namespace pavix::tmx {
namespace {

using xml::FragmentTree;
using Node = FragmentTree::NodeIndex;

// The status code a fuzzy flag forces, in the same 1 to 6 numbering as the status words.
constexpr int kDraftCode = 5;

// The PO fields a catalogue-made unit carries as properties, by lower-cased type.
const char* po_extension_key(std::string_view type) {
  if (type == "x-po-msgid") return "po_msgid";
  if (type == "x-po-msgctxt") return "po_msgctxt";
  if (type == "x-po-msgid-plural") return "po_msgid_plural";
  if (type == "x-po-plural-index") return "gettext_index";
  if (type == "x-po-entry-index") return "po_entry_index";
  if (type == "x-po-flags") return "flags";
  if (type == "x-po-references") return "references";
  if (type == "x-po-previous") return "po_previous";
  return nullptr;
}

// A configured full locale must match exactly. Otherwise only the base language is compared, so
// with a source base of "en" both "en-US" and "en-GB" are source variants. An empty locale is
// never the source.
bool is_source_locale(const std::string& locale, const UnitSettings& settings, UnitState& state) {
  if (locale.empty()) return false;
  if (settings.source_locale && !settings.source_locale->empty()) {
    return locale == *settings.source_locale;
  }
  return state.base(locale) == settings.source_base;
}

bool is_requested_target_locale(const std::string& locale, const UnitSettings& settings,
                                UnitState& state) {
  if (locale.empty()) return false;
  if (settings.target_locale && !settings.target_locale->empty()) {
    return locale == *settings.target_locale;
  }
  return state.base(locale) == settings.target_base;
}

// The xml:lang attribute wins, and a plain lang is used only when it is absent or empty. The
// result is empty when neither has text.
std::string variant_language(const FragmentTree& tree, Node tuv) {
  auto language = tree.attribute(tuv, xml::kXmlNamespace, "lang");
  if (!language || language->empty()) language = tree.attribute(tuv, "lang");
  return std::string(language.value_or(""));
}

}  // namespace

// Memoized because the same few codes tend to recur in unit after unit. An empty code makes
// parse_locale throw, so callers test for it first.
const std::string& UnitState::canonical_locale(const std::string& code) {
  auto found = locale_memo.find(code);
  if (found == locale_memo.end()) {
    found = locale_memo.emplace(code, parse_locale(code).second).first;
  }
  return found->second;
}

const std::string& UnitState::base(const std::string& code) {
  auto found = base_memo.find(code);
  if (found == base_memo.end()) found = base_memo.emplace(code, base_language(code)).first;
  return found->second;
}

void UnitState::register_target(const std::string& locale) {
  // The set only speeds up the lookup, and target_locales is the list it mirrors. When their sizes
  // differ the set is rebuilt from the list.
  if (known_targets.size() != target_locales.size()) {
    known_targets.clear();
    known_targets.insert(target_locales.begin(), target_locales.end());
  }
  if (!known_targets.insert(locale).second) return;
  target_locales.push_back(locale);
  // One entry is added per new locale, keeping the two lists in step: "pt-BR" and "pt-PT" add "pt"
  // twice.
  target_languages.push_back(base_language(locale));
  target_locales_changed = true;
}

// Presence alone counts, even with an empty value. read_unit uses this to decide whether to call
// parse_properties, whose own stricter test may still return the empty record.
bool has_metadata_attributes(const FragmentTree& tree, Node tu) {
  for (const char* name :
       {"changedate", "creationid", "creationdate", "lastusagedate", "changeid", "usagecount"}) {
    if (tree.attribute(tu, name)) return true;
  }
  return false;
}

// Accepts a fragment whose root is the tu itself or has it as a child, and throws when neither
// holds.
Node unit_element(const FragmentTree& tree) {
  if (tree.local_name(tree.root()) == "tu") return tree.root();
  const Node tu = tree.find_child(tree.root(), "tu");
  if (tu == FragmentTree::kNoNode) {
    throw_error(ErrorCode::unit_fragment_invalid, "TMX");
  }
  return tu;
}

// Expects extensions to hold the unit's other properties already, since it both looks up earlier
// values there and writes the PO fields into it. In full mode a PO prop thus appears twice, for
// example as "property.x_po_msgid" and as "po_msgid".
Gettext read_gettext(const FragmentTree& tree, Node tu, std::string_view unit_id,
                     OrderedTexts& extensions, std::vector<CommentValues>& po_comments) {
  // The few PO keys are gathered first and stored once: a unit may carry very many
  // properties, and a search of its extensions per property would take quadratic time.
  OrderedTexts fields;
  for (Node child = tree.first_child(tu); child != FragmentTree::kNoNode;
       child = tree.next_sibling(child)) {
    if (tree.local_name(child) != "prop") continue;
    const std::string type = text::lower_text(tree.attribute(child, "type").value_or(""));
    const std::string value(tree.text(child));
    if (const char* key = po_extension_key(type)) {
      // Fields is searched first because it holds what this loop has gathered so far. Repeated
      // x-po-previous props "a", "b" and "c" thus build up to three lines, while for the other
      // keys the last value wins.
      const std::string* previous = find_text(fields, key);
      if (!previous) previous = find_text(extensions, key);
      if (previous && std::string_view(key) == "po_previous") {
        set_text(fields, key, *previous + "\n" + value);
      } else {
        set_text(fields, key, value);
      }
    } else if (type == "x-po-translator-comment" || type == "x-po-extracted-comment") {
      CommentValues comment;
      comment.context = value;
      comment.extensions.emplace_back(
          "po_comment_kind", type == "x-po-translator-comment" ? "translator" : "extracted");
      po_comments.push_back(std::move(comment));
    }
  }
  for (auto& [key, value] : fields) set_text(extensions, key, std::move(value));
  Gettext gettext;
  const std::string* index = find_text(extensions, "gettext_index");
  const std::string* plural = find_text(extensions, "po_msgid_plural");
  // Either field alone marks a plural. With only po_msgid_plural, or with an empty index, the
  // index is "0".
  if (index || plural) {
    gettext.plural = true;
    gettext.index = index && !index->empty() ? *index : "0";
    const std::string* entry = find_text(extensions, "po_entry_index");
    gettext.root_key = plural_root_key(entry ? std::string_view(*entry) : "", unit_id);
    if (const std::string* msgid = find_text(extensions, "po_msgid")) gettext.msgid = *msgid;
    if (plural) gettext.msgid_plural = *plural;
  }
  // Done after the loop because the msgctxt prop may follow the comments. Only extracted comments
  // receive it as their context key.
  const std::string* context = find_text(extensions, "po_msgctxt");
  for (CommentValues& comment : po_comments) {
    const std::string* kind = find_text(comment.extensions, "po_comment_kind");
    if (kind && *kind == "extracted" && context) comment.context_key = *context;
  }
  return gettext;
}

void merge_po_comments(std::vector<CommentValues>& comments,
                       std::vector<CommentValues> structured) {
  if (structured.empty()) return;
  // These views point into structured, so the matching comments must be erased before its strings
  // are moved out below.
  std::unordered_set<std::string_view> po_texts;
  for (const CommentValues& po : structured) po_texts.insert(po.context);
  // Drops a general comment whose text equals that of a PO comment, so the same text is not listed
  // twice. The PO version stays because it carries the comment kind.
  std::erase_if(comments,
                [&](const CommentValues& comment) { return po_texts.contains(comment.context); });
  for (CommentValues& comment : structured) comments.push_back(std::move(comment));
}

// Compares whole comma-separated flags after stripping spaces: "c-format, fuzzy" matches,
// "nonfuzzy" does not.
bool has_fuzzy_flag(const OrderedTexts& extensions) {
  const std::string* flags = find_text(extensions, "flags");
  if (!flags) return false;
  std::string_view rest = *flags;
  for (;;) {
    const std::size_t comma = rest.find(',');
    if (text::strip_interpreter_space(rest.substr(0, comma)) == "fuzzy") return true;
    if (comma == std::string_view::npos) return false;
    rest.remove_prefix(comma + 1);
  }
}

UnitValues read_unit(const FragmentTree& tree, Node tu, const UnitSettings& settings,
                     UnitState& state) {
  UnitValues unit;
  const std::string tuid(tree.attribute(tu, "tuid").value_or(""));
  // The counter lives in the state, so generated ids go on counting across units read with the
  // same state.
  unit.unit_id = tuid.empty() ? "auto_" + std::to_string(state.generated_id++) : tuid;

  const bool full = settings.mode == ParseMode::kFull;
  const bool with_status = settings.mode == ParseMode::kTextWithStatus;
  bool read_properties = full && has_metadata_attributes(tree, tu);
  std::vector<std::string> status_words;
  // Where each target locale sits in `unit.targets`: a unit may hold very many variants.
  std::unordered_map<std::string, std::size_t> target_at;

  for (Node child = tree.first_child(tu); child != FragmentTree::kNoNode;
       child = tree.next_sibling(child)) {
    const std::string_view name = tree.local_name(child);
    if (name == "prop") {
      if (full) {
        read_properties = true;
      } else if (with_status) {
        const std::string type = text::lower_text(tree.attribute(child, "type").value_or(""));
        if (is_status_type(type)) {
          status_words.push_back(text::lower_text(text::strip_interpreter_space(tree.text(child))));
        }
      }
    } else if (name == "note") {
      if (full) read_properties = true;
    } else if (name == "tuv") {
      std::string language = variant_language(tree, child);
      if (!language.empty()) language = state.canonical_locale(language);
      const bool is_source = is_source_locale(language, settings, state);
      // Skips unwanted variants before their segment is parsed. A variant without a language is
      // neither source nor requested target, so it is skipped here too; when no target is
      // requested, the last branch below ignores it.
      if (settings.requested_target && !is_source &&
          !is_requested_target_locale(language, settings, state)) {
        continue;
      }
      const Node seg = tree.find_child(child, "seg");
      if (seg == FragmentTree::kNoNode) continue;
      inline_codes::SegmentContent content = parse_segment(tree, seg, true);
      std::optional<inline_codes::SegmentContent> tags;
      // A segment without child elements leaves tags unset, which keeps it distinct from one that
      // was read with structure.
      if (content.structured) {
        tags.emplace();
        tags->structured = true;
        tags->codes = std::move(content.codes);
        tags->parts = std::move(content.parts);
      }
      if (is_source) {
        unit.source = std::move(content.text);
        unit.source_tags = std::move(tags);
      } else if (settings.requested_target) {
        unit.target = std::move(content.text);
        unit.target_tags = std::move(tags);
      } else if (!language.empty()) {
        state.register_target(language);
        TargetValues target;
        target.locale = language;
        // A segment of codes alone has an empty text: its parts must reproduce one.
        if (!content.text.empty() || (tags && !tags->codes.empty()))
          target.text = std::move(content.text);
        if (tags && (!tags->codes.empty() || !tags->parts.empty())) target.tags = std::move(tags);
        // A repeated locale replaces the earlier target in its original place, so targets holds
        // one entry per locale in order of first appearance.
        const auto [place, added] = target_at.try_emplace(target.locale, unit.targets.size());
        if (added) {
          unit.targets.push_back(std::move(target));
        } else {
          unit.targets[place->second] = std::move(target);
        }
      }
    }
  }

  // Properties are parsed only after the variants, and only if the loop or the attribute check
  // found something to read.
  if (full && read_properties) {
    unit.properties = parse_properties(tree, tu, true);
    unit.has_properties = true;
    unit.status_code = unit.properties.status_code;
    unit.extensions = unit.properties.extensions;
    unit.comments = unit.properties.comments;
  } else if (with_status) {
    unit.status_code = status_from_words(status_words);
  }
  // Must follow the copy of the property extensions, which replaces the whole map. It stores the
  // tuid as written, so a generated id does not appear here.
  set_text(unit.extensions, "unit_id", tuid);

  std::vector<CommentValues> po_comments;
  unit.gettext = read_gettext(tree, tu, unit.unit_id, unit.extensions, po_comments);
  // Must follow read_gettext, which puts the flags into the extensions. The fuzzy flag overrides a
  // status read from the properties.
  if (has_fuzzy_flag(unit.extensions)) unit.status_code = kDraftCode;
  merge_po_comments(unit.comments, std::move(po_comments));
  // An empty requested target counts as no target, unless it consists of codes alone and so still
  // has content.
  if (unit.target && unit.target->empty() &&
      !(unit.target_tags && !unit.target_tags->codes.empty()))
    unit.target.reset();
  return unit;
}

// Fills the single target field from the list when exactly one target exists, it has text and no
// target was set before. The values are copied, so the list stays complete.
void adopt_only_target(UnitValues& unit) {
  if (unit.target || unit.targets.size() != 1 || !unit.targets.front().text) return;
  const TargetValues& only = unit.targets.front();
  unit.target = only.text;
  unit.target_tags = only.tags;
}

std::string plural_root_key(std::string_view entry_index, std::string_view unit_id) {
  if (!entry_index.empty()) return std::string(entry_index);
  // Cuts at the last bracket, so "items[0]" and "items[1]" share the root key "items". Without a
  // bracket rfind returns npos and the whole id is kept.
  return std::string(unit_id.substr(0, unit_id.rfind('[')));
}

}  // namespace pavix::tmx
