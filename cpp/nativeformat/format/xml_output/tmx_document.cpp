/*
 * Writes a TMX 1.4 document in steps: the constructor emits the declaration, the header and the
 * body's start, each write_unit call adds one tu, and finish closes the body and the root. Each
 * step builds its output in a local string and hands it to the file in a single write at the end,
 * so a check that throws midway leaves nothing of that unit in the file. The head kept from
 * construction supplies the locales for later units. Segments pass through tmx_segment, which
 * turns text, parts and codes into inline elements or falls back to plain text.
 */
#include "xml_output/tmx_document.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "export_unit/written_state.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/text/quoted_form.hpp"
#include "xliff/states.hpp"
#include "xml_output/gettext_properties.hpp"
#include "xml_output/inline_parts.hpp"
#include "xml_output/xml_text.hpp"

namespace pavix::xml_output {
namespace {

using unit::SegmentParts;
using unit::StringPairs;
using unit::TagMap;
using unit::TagMapEntry;

constexpr std::string_view kPropertyPrefix = "property.";
constexpr std::string_view kXmlNamespace = "{http://www.w3.org/XML/1998/namespace}";
// First line of a code's attribute data when that data holds namespace bindings; data that starts
// otherwise yields no bindings.
constexpr std::string_view kNamespaceMark = "pavix:xml-namespaces\n";

// An empty pair id counts as absent here, so the code's own id becomes the key. The nesting check
// in tmx_segment compares these keys.
std::string pair_key(const TagMapEntry& code) {
  return code.pair_id && !code.pair_id->empty() ? *code.pair_id : code.id;
}

using PairNumbers = std::vector<std::pair<std::string, std::string>>;

// Numbers the pairs from "0" by the first code of each in document order. Codes ordered A, B, B, A
// give A "0" and B "1", so both ends of a pair look up the same number.
PairNumbers pair_numbers(const TagMap& tag_map) {
  std::vector<const TagMapEntry*> codes;
  codes.reserve(tag_map.size());
  for (const auto& [key, entry] : tag_map) codes.push_back(&entry);
  // The map need not be sorted by order; the stable sort keeps map order between codes whose order
  // is equal.
  std::stable_sort(codes.begin(), codes.end(),
                   [](const auto* a, const auto* b) { return a->order < b->order; });
  PairNumbers numbers;
  for (const TagMapEntry* code : codes) {
    if (!code->pair_id) continue;
    const bool known = std::any_of(numbers.begin(), numbers.end(),
                                   [&](const auto& n) { return n.first == *code->pair_id; });
    if (!known) numbers.emplace_back(*code->pair_id, std::to_string(numbers.size()));
  }
  return numbers;
}

std::string pair_number(const TagMapEntry& code, const PairNumbers& numbers) {
  if (code.pair_id) {
    for (const auto& [pair, number] : numbers) {
      if (pair == *code.pair_id) return number;
    }
  }
  // Without a pair id there is no shared number, so the code's own order is used.
  return std::to_string(code.order);
}

// Prefix to URI lines of a code's namespace block.
StringPairs namespace_block(std::string_view data) {
  StringPairs bound;
  // Data shorter than the mark gives a shorter substr, which compares unequal, so no length check
  // is needed.
  if (data.substr(0, kNamespaceMark.size()) != kNamespaceMark) return bound;
  data.remove_prefix(kNamespaceMark.size());
  while (!data.empty()) {
    const std::size_t end = data.find('\n');
    std::string_view line = data.substr(0, end);
    // A last line without a line feed empties the data and so ends the loop.
    data = end == std::string_view::npos ? std::string_view() : data.substr(end + 1);
    const std::size_t equals = line.find('=');
    // The first "=" splits the line, so a URI may itself contain "=". Lines without one, or with
    // an empty prefix or URI, are skipped: "m=urn:x" binds m to urn:x.
    if (equals == std::string_view::npos || equals == 0 || equals + 1 == line.size()) continue;
    bound.emplace_back(std::string(line.substr(0, equals)), std::string(line.substr(equals + 1)));
  }
  return bound;
}

// The plain attributes TMX 1.4 gives each element a stored code can be written as. A code
// read from XLIFF carries that format's own (id, rid, xid, ctype, pos "open"/"close"), which
// a TMX element has no place for: they are mapped to TMX's or left out.
bool tmx_attribute(std::string_view element, std::string_view key) {
  static constexpr std::pair<std::string_view, std::string_view> kAllowed[] = {
      {"bpt", "i"}, {"bpt", "x"},   {"bpt", "type"}, {"ept", "i"},    {"it", "pos"},
      {"it", "x"},  {"it", "type"}, {"ph", "x"},     {"ph", "type"},  {"ph", "assoc"},
      {"hi", "x"},  {"hi", "type"}, {"ut", "x"},     {"sub", "type"}, {"sub", "datatype"},
  };
  return std::find(std::begin(kAllowed), std::end(kAllowed), std::pair{element, key}) !=
         std::end(kAllowed);
}

// A stored attribute as TMX writes it: XLIFF's `ctype` is TMX's `type` (unless the code has
// one), an isolated code's "open"/"close" position is TMX's "begin"/"end". Empty when the
// attribute has no TMX counterpart on `element`.
std::pair<std::string, std::string> tmx_form(std::string_view element, const TagMapEntry& code,
                                             const std::string& key, const std::string& value) {
  if (key == "ctype") {
    // Giving way to an existing type avoids writing that attribute twice, which XML forbids. A
    // ctype of "bold" becomes type "bold" on bpt, but is dropped on ept, which has no type in the
    // table.
    if (find_pair(code.attributes, "type") || !tmx_attribute(element, "type")) return {};
    return {"type", value};
  }
  // Other position values, such as TMX's own "begin", fall through to the table and stay as they
  // are. On elements other than it, pos is dropped there.
  if (key == "pos" && element == "it") {
    if (value == "open") return {key, "begin"};
    if (value == "close") return {key, "end"};
  }
  if (!tmx_attribute(element, key)) return {};
  return {key, value};
}

// The start of an element with the code's stored attributes; names qualified with a
// namespace get the prefix the reader recorded, declared on the element. A pair code
// TMX numbers (`bpt`, `ept`) gets its pair number as `i` even when it was read without one.
void stored_start(std::string& out, std::string_view name, const TagMapEntry& code,
                  const std::optional<std::string>& renumbered_i, const Label& label) {
  // The name is appended without escaping, so it is checked here separately.
  if (!is_xml10_text(name)) check_xml10_chars(name, label.text());
  out.push_back('<');
  out.append(name);
  const StringPairs bound = namespace_block(code.attribute_data);
  StringPairs declared;
  // Covers only a missing i; a stored one is replaced in the loop below. Between them the
  // attribute is written once.
  if (renumbered_i && (name == "bpt" || name == "ept") && !find_pair(code.attributes, "i")) {
    append_checked_attribute(out, "i", *renumbered_i, label);
  }
  for (const auto& [stored_key, stored_value] : code.attributes) {
    // Qualified names bypass the TMX table, which lists plain attributes only.
    const bool qualified = !stored_key.empty() && stored_key.front() == '{';
    auto [key, value] = qualified ? std::pair{stored_key, stored_value}
                                  : tmx_form(name, code, stored_key, stored_value);
    if (key.empty()) continue;
    std::string written = key;
    // The xml prefix is bound by the XML namespace standard itself, so it is written without a
    // declaration.
    if (key.rfind(kXmlNamespace, 0) == 0) {
      written = "xml:" + key.substr(kXmlNamespace.size());
    } else if (!key.empty() && key.front() == '{' && key.find('}') != std::string::npos) {
      const std::size_t close = key.find('}');
      const std::string uri = key.substr(1, close - 1);
      written = key.substr(close + 1);
      // With m bound to urn:x, "{urn:x}note" is written as m:note. The first matching prefix wins,
      // and it is declared once however many attributes use it.
      for (const auto& [prefix, bound_uri] : bound) {
        if (bound_uri != uri) continue;
        written = prefix + ":" + written;
        if (!find_pair(declared, prefix)) declared.emplace_back(prefix, uri);
        break;
      }
    }
    // The stored number came from the segment as it was read; replacing it with the pair number
    // keeps both ends of the pair in agreement.
    const bool is_i = key == "i" && renumbered_i;
    append_checked_attribute(out, written, is_i ? *renumbered_i : value, label);
  }
  // The start tag is left unclosed on return, because the caller decides whether it ends as an
  // empty element or opens content.
  for (const auto& [prefix, uri] : declared)
    append_checked_attribute(out, "xmlns:" + prefix, uri, label);
}

// These elements enclose the parts that follow them, so their opening and closing codes become
// separate tags. The other stored elements are written whole from a single code.
bool is_nesting(const std::optional<std::string>& name) {
  return name && (*name == "hi" || *name == "sub");
}

// A hi code gets this far only when its kind is neither open nor close, since tmx_segment handles
// the nesting case first. A sub code of that sort is not listed and becomes a generated ph.
bool is_stored(const std::optional<std::string>& name) {
  static constexpr std::string_view kStored[] = {"bpt", "ept", "hi", "it", "ph", "ut"};
  return name && std::find(std::begin(kStored), std::end(kStored), *name) != std::end(kStored);
}

// Writes one complete element for one code. A code with a known TMX element name is rebuilt from
// its stored attributes and text; for others, the kind selects a generated bpt, ept or ph.
void code_element(std::string& out, const TagMapEntry& code, const PairNumbers& numbers,
                  const Label& label) {
  if (is_stored(code.original_name)) {
    std::optional<std::string> renumbered;
    if (code.pair_id) renumbered = pair_number(code, numbers);
    stored_start(out, *code.original_name, code, renumbered, label);
    // Absent text gives an empty element, while text that is present but empty gives a start and
    // an end tag.
    if (!code.original_text) {
      out.append("/>");
      return;
    }
    out.push_back('>');
    append_checked_text(out, *code.original_text, label);
    out.append("</").append(*code.original_name).push_back('>');
    return;
  }
  const std::string_view kind = unit::tag_kind_name(code.kind);
  // The native code is made up as an escaped pavix tag. An opening code with pair id "b1" and
  // number 0 gets i "0" and a tag whose id is "b1"; the closing code repeats only the number,
  // which is what links the two.
  if (is_open_code(code)) {
    out.append("<bpt");
    append_checked_attribute(out, "i", pair_number(code, numbers), label);
    append_checked_attribute(out, "type", kind, label);
    out.push_back('>');
    append_checked_text(out, "<pavix id=\"" + pair_key(code) + "\">", label);
    out.append("</bpt>");
  } else if (is_close_code(code)) {
    out.append("<ept");
    append_checked_attribute(out, "i", pair_number(code, numbers), label);
    // This constant is already escaped, so it must not go through append_checked_text, which would
    // escape the ampersands again.
    out.append(">&lt;/pavix&gt;</ept>");
  } else {
    out.append("<ph");
    append_checked_attribute(out, "x", std::to_string(code.order), label);
    append_checked_attribute(out, "type", kind, label);
    out.push_back('>');
    append_checked_text(out, "<pavix id=\"" + code.id + "\"/>", label);
    out.append("</ph>");
  }
}

struct CommentSummary {
  std::optional<std::string> creator_id;
  std::optional<std::string> project;
  std::optional<std::string> system;
};

// Takes the first non-empty value of each field separately, so the three can come from different
// comments. If the first comment has only project "A" and the second has creator "u1" and project
// "B", the result is creator "u1" and project "A".
CommentSummary comment_summary(const unit::CommentRecords& comments) {
  CommentSummary summary;
  auto take = [](std::optional<std::string>& into, const std::optional<std::string>& value) {
    if (!into && value && !value->empty()) into = value;
  };
  for (const auto& comment : comments) {
    if (!comment.origin) continue;
    take(summary.creator_id, comment.origin->creator_id);
    take(summary.project, comment.origin->project);
    take(summary.system, comment.origin->system);
    if (summary.creator_id && summary.project && summary.system) break;
  }
  return summary;
}

// Level 2 is used for properties in the header and level 3 for those in a tu.
void prop(std::string& out, int level, std::string_view type, std::string_view value,
          const Label& label) {
  append_indent(out, level);
  out.append("<prop");
  append_checked_attribute(out, "type", type, label);
  out.push_back('>');
  append_checked_text(out, value, label);
  out.append("</prop>");
}

// A gettext plural form (read from a catalogue or from an XLIFF plural group) keeps its link
// to the other forms of its entry as the properties a catalogue's TMX form gives it, which
// the TMX reader reads back into the plural; a property the unit gives itself wins.
void plural_link_props(std::string& out, const unit::UnitRecord& unit, const Label& label) {
  const std::string* plural = find_pair(unit.extensions, "po_msgid_plural");
  const std::string* index = find_pair(unit.extensions, "gettext_index");
  // The entry index alone does not make a unit a plural form, so it is written only beside a
  // plural msgid or a form index.
  if (!plural && !index) return;
  static constexpr std::pair<std::string_view, std::string_view> kLinks[] = {
      {"po_msgid_plural", "x-po-msgid-plural"},
      {"gettext_index", "x-po-plural-index"},
      {"po_entry_index", "x-po-entry-index"},
  };
  for (const auto& [key, type] : kLinks) {
    const std::string* value = find_pair(unit.extensions, key);
    if (!value || value->empty()) continue;
    // The unit's own property is written by write_unit's extension loop, so writing the link as
    // well would repeat its type.
    if (find_pair(unit.extensions, std::string(kPropertyPrefix) + std::string(type))) continue;
    prop(out, 3, type, *value, label);
  }
}

void prop_if_present(std::string& out, std::string_view type,
                     const std::optional<std::string>& value, const Label& label) {
  if (value && !value->empty()) prop(out, 3, type, *value, label);
}

void context_props(std::string& out, const unit::OptionalBox<unit::AdjacentContextRecord>& context,
                   std::string_view side, const Label& label) {
  if (!context) return;
  // The side "previous" gives the types x-previous-id, x-previous-source-text and
  // x-previous-target-text.
  const std::string head = "x-" + std::string(side) + "-";
  prop_if_present(out, head + "id", context->unit_id, label);
  prop_if_present(out, head + "source-text", context->source, label);
  prop_if_present(out, head + "target-text", context->target, label);
}

void tuv(std::string& out, std::string_view locale, std::string_view text,
         const SegmentParts& parts, const TagMap& tag_map, const Label& label) {
  append_indent(out, 3);
  out.append("<tuv");
  append_checked_attribute(out, "xml:lang", locale, label);
  out.push_back('>');
  // Indentation stays outside the seg element, where whitespace is not part of the translated
  // text.
  append_indent(out, 4);
  out.append(tmx_segment(text, parts, tag_map, label));
  append_indent(out, 3);
  out.append("</tuv>");
}

// A container read without an id (an XLIFF `mrk` or `sub` that has none) opens and closes
// with two codes that share no pair id. They pair by nesting, as the parts hold them: each
// closing code with the last opening one still open. The copy of `tag_map` in which such
// pairs share a pair id no other code has, or none when every pair has one already.
std::optional<TagMap> paired_by_nesting(const SegmentParts& parts, const TagMap& tag_map) {
  // Looks for an opening or closing code without a pair id before anything is copied, so maps that
  // are fully paired cost only this scan.
  const bool unpaired = std::any_of(tag_map.begin(), tag_map.end(), [](const auto& entry) {
    return !entry.second.pair_id && (is_open_code(entry.second) || is_close_code(entry.second));
  });
  if (!unpaired) return std::nullopt;
  auto taken = [&](const std::string& key) {
    return std::any_of(tag_map.begin(), tag_map.end(),
                       [&](const auto& entry) { return entry.second.pair_id == key; });
  };
  TagMap paired = tag_map;
  // The pointers returned here are kept on the stack below. They stay valid because entries of the
  // copy are changed but none is added or removed.
  auto entry_of = [&](const std::string& reference) -> TagMapEntry* {
    for (auto& [key, entry] : paired)
      if (key == reference) return &entry;
    return nullptr;
  };
  std::vector<TagMapEntry*> open;
  for (const auto& part : parts) {
    TagMapEntry* code = part.code ? entry_of(part.value) : nullptr;
    // Codes that have a pair id stay off the stack and so cannot disturb the matching of those
    // that lack one.
    if (code == nullptr || code->pair_id) continue;
    if (is_open_code(*code)) {
      open.push_back(code);
    } else if (is_close_code(*code) && !open.empty()) {
      // For opening codes a, b and closing codes c, d, in that order, c pairs with b under the key
      // "b" and d with a under "a". If "b" is already a pair id in the map, the key becomes "b'".
      // Opening or closing codes left over keep no pair id.
      std::string key = open.back()->id;
      while (taken(key)) key += '\'';
      open.back()->pair_id = key;
      code->pair_id = std::move(key);
      open.pop_back();
    }
  }
  return paired;
}

// Used for untagged text: with no parts, tmx_segment writes the text plainly and does not consult
// the codes.
const SegmentParts kNoParts;
const TagMap kNoCodes;

}  // namespace

std::string tmx_segment(std::string_view text, const SegmentParts& parts, const TagMap& codes,
                        const Label& label) {
  std::string out = "<seg>";
  // The text has precedence over the parts. When it was changed without them, the joined parts no
  // longer match, and the segment is written as plain text, tokens included, rather than with
  // outdated content.
  if (parts.empty() || !parts_reproduce_text(text, parts, codes)) {
    append_checked_text(out, text, label);
    out.append("</seg>");
    return out;
  }
  const std::optional<TagMap> paired = paired_by_nesting(parts, codes);
  const TagMap& tag_map = paired ? *paired : codes;
  // The numbers must come from the map with the nesting pairs filled in; taken from the original
  // codes, those pairs would have no shared number.
  const PairNumbers numbers = pair_numbers(tag_map);
  std::vector<std::pair<std::string, std::string>> open;  // pair key, element name
  for (const auto& part : parts) {
    if (!part.code) {
      append_checked_text(out, part.value, label);
      continue;
    }
    const TagMapEntry* code = find_code(tag_map, part.value);
    // A part whose code is missing can reach this point, because parts_reproduce_text lets it add
    // nothing; it adds nothing to the output either.
    if (!code) continue;
    if (is_nesting(code->original_name) && is_open_code(*code)) {
      // No pair number is passed, as hi and sub match by nesting and have no i attribute.
      stored_start(out, *code->original_name, *code, std::nullopt, label);
      out.push_back('>');
      open.emplace_back(pair_key(*code), *code->original_name);
    } else if (is_nesting(code->original_name) && is_close_code(*code)) {
      const std::string key = pair_key(*code);
      // XML elements cannot overlap, so a closing code must match the innermost open element:
      // after opening A and then B, closing A throws.
      if (open.empty() || open.back().first != key) {
        throw_error(ErrorCode::tmx_inline_pair_not_nested, text::quoted_form(key));
      }
      // The name comes from the opening code, so the two tags match even if the closing code
      // records the other nesting name.
      out.append("</").append(open.back().second).push_back('>');
      open.pop_back();
    } else {
      // bpt and ept are separate, complete elements linked by number, so their pairs may overlap
      // where hi and sub may not.
      code_element(out, *code, numbers, label);
    }
  }
  if (!open.empty()) {
    throw_error(ErrorCode::tmx_inline_pair_not_closed, text::quoted_form(open.back().first));
  }
  out.append("</seg>");
  return out;
}

// The head is moved into the member, so the body must read head_ and not the parameter.
TmxDocumentWriter::TmxDocumentWriter(file_output::BufferedFile& file, TmxHead head)
    : file_(file), head_(std::move(head)) {
  const Label label{"TMX header", std::nullopt};
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tmx version=\"1.4\">";
  append_indent(out, 1);
  out.append("<header");
  // The fallback applies only when the key is absent; an empty extension value is written as it
  // is. Without admin_locale, a source locale of "en" also becomes the adminlang.
  auto setting = [&](std::string_view name, std::string_view key, std::string_view fallback) {
    const std::string* value = find_pair(head_.extensions, key);
    append_checked_attribute(out, name, value ? std::string_view(*value) : fallback, label);
  };
  setting("creationtool", "tool_name", "pavix");
  setting("creationtoolversion", "tool_version", "0.1");
  setting("segtype", "segmentation", "sentence");
  setting("o-tmf", "translation_memory_format", "pavix");
  setting("adminlang", "admin_locale", head_.source_locale);
  append_checked_attribute(out, "srclang", head_.source_locale, label);
  setting("datatype", "data_type", "text");
  if (!head_.export_timestamp.empty()) {
    append_checked_attribute(out, "creationdate", head_.export_timestamp, label);
  }
  // Records whether the header's start tag has been closed. The first property closes it, so every
  // attribute must be appended before child is first called; with no property the header ends as
  // an empty element.
  bool children = false;
  auto child = [&](std::string_view type, std::string_view value) {
    if (!children) out.push_back('>');
    children = true;
    prop(out, 2, type, value, label);
  };
  for (const auto& [key, value] : head_.extensions) {
    if (key.rfind(kPropertyPrefix, 0) == 0)
      child(std::string_view(key).substr(kPropertyPrefix.size()), value);
  }
  // Catalogue rows follow the document's own properties and skip those already given. Keys are
  // compared in normalised form, so "property.x_po_header_flags" holds back x-po-header-flags.
  gettext_properties(
      kCatalogueHeaderProperties,
      [&](std::string_view key) { return find_pair(head_.extensions, key); },
      [&](std::string_view type) { return gives_property(head_.extensions, type); }, child);
  if (children) {
    append_indent(out, 1);
    out.append("</header>");
  } else {
    out.append("/>");
  }
  append_indent(out, 1);
  out.append("<body>");
  file_.write(out);
}

void TmxDocumentWriter::write_unit(std::string_view unit_id, const unit::UnitRecord& unit) {
  const Label label{"TMX", unit_id};
  std::string out;
  append_indent(out, 2);
  out.append("<tu");
  // A unit_id extension overrides the parameter. If it is present but empty, no tuid is written at
  // all; the parameter serves only when the extension is absent.
  if (const std::string* id = find_pair(unit.extensions, "unit_id")) {
    if (!id->empty()) append_checked_attribute(out, "tuid", *id, label);
  } else {
    append_checked_attribute(out, "tuid", unit_id, label);
  }
  const unit::MetaRecord& meta = unit.meta;
  if (meta.created && !meta.created->empty())
    append_checked_attribute(out, "creationdate", *meta.created, label);
  if (meta.updated && !meta.updated->empty())
    append_checked_attribute(out, "changedate", *meta.updated, label);
  // Collected before the start tag closes because the creator is an attribute, while project and
  // system follow later as properties.
  const CommentSummary summary = comment_summary(unit.comments);
  if (summary.creator_id) append_checked_attribute(out, "creationid", *summary.creator_id, label);
  if (const std::string* change = find_pair(meta.extensions, "change_id");
      change && !change->empty()) {
    append_checked_attribute(out, "changeid", *change, label);
  }
  if (meta.usage_count)
    append_checked_attribute(out, "usagecount", std::to_string(*meta.usage_count), label);
  // No attribute may be added after this. Properties and notes come next and the variants last, as
  // TMX 1.4 requires inside a tu.
  out.push_back('>');
  if (unit.status) prop(out, 3, "x-status", unit::status_name(*unit.status), label);
  if (const std::string* kept = export_unit::standing_kept_state(unit.status, unit.extensions)) {
    prop(out, 3, xliff::kKeptStateProperty, *kept, label);
  }
  context_props(out, unit.previous_context, "previous", label);
  context_props(out, unit.next_context, "next", label);
  prop_if_present(out, "x-project", summary.project, label);
  prop_if_present(out, "x-system", summary.system, label);
  // The reader gives an "x-context" property to every comment of the unit as its key: the
  // first key found is the unit's context.
  for (const auto& comment : unit.comments) {
    if (comment.context_key && !comment.context_key->empty()) {
      prop(out, 3, "x-context", *comment.context_key, label);
      break;
    }
  }
  for (const auto& [key, value] : unit.extensions) {
    // Empty values are skipped here, whereas the header writes its own even when they are empty.
    if (key.rfind(kPropertyPrefix, 0) == 0 && !value.empty()) {
      prop(out, 3, std::string_view(key).substr(kPropertyPrefix.size()), value, label);
    }
  }
  gettext_properties(
      kEntryProperties, [&](std::string_view key) { return find_pair(unit.extensions, key); },
      [&](std::string_view type) {
        // This is an exact key lookup: for flags it asks for "property.x-po-flags", the form the
        // loop above writes out as that type.
        return find_pair(unit.extensions, std::string(kPropertyPrefix) + std::string(type)) !=
               nullptr;
      },
      [&](std::string_view type, std::string_view value) { prop(out, 3, type, value, label); });
  plural_link_props(out, unit, label);
  for (const auto& comment : unit.comments) {
    // Each comment that has text gets its own note, in the order of the comments.
    if (comment.context.empty()) continue;
    append_indent(out, 3);
    out.append("<note>");
    append_checked_text(out, comment.context, label);
    out.append("</note>");
  }
  const bool tagged = static_cast<bool>(unit.tags);
  // The source variant is written for every unit, before any target, under the locale the header
  // names as srclang.
  tuv(out, head_.source_locale, unit.source, tagged ? unit.tags->source_parts : kNoParts,
      tagged ? unit.tags->source_tag_map : kNoCodes, label);
  // The unit's own target carries no locale, so it needs the one from the head and is left out
  // when the head has none.
  if (head_.target_locale && unit.target) {
    tuv(out, *head_.target_locale, *unit.target, tagged ? unit.tags->target_parts : kNoParts,
        tagged ? unit.tags->target_tag_map : kNoCodes, label);
  }
  for (const auto& target : unit.targets) {
    // Only absent text skips a target; empty text still gives a variant, with an empty segment.
    // Each of these targets names its own locale.
    if (!target.text) continue;
    const bool target_tagged = static_cast<bool>(target.tags);
    tuv(out, target.locale, *target.text, target_tagged ? target.tags->parts : kNoParts,
        target_tagged ? target.tags->tag_map : kNoCodes, label);
  }
  append_indent(out, 2);
  out.append("</tu>");
  file_.write(out);
}

// Call this once, after the last unit. It writes the end tags and the final line feed, and write
// is the only call it makes on the file.
void TmxDocumentWriter::finish() {
  std::string out;
  append_indent(out, 1);
  out.append("</body>\n</tmx>\n");
  file_.write(out);
}

}  // namespace pavix::xml_output
