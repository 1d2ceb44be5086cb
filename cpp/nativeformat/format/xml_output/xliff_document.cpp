#include "xml_output/xliff_document.hpp"

#include <string>

#include "export_unit/written_state.hpp"
#include "inline_codes/code_elements.hpp"
#include "unit/settled_translations.hpp"
#include "xml_output/inline_parts.hpp"
#include "xml_output/xml_text.hpp"

namespace pavix::xml_output {
namespace {

using unit::SegmentParts;
using unit::TagMap;

const SegmentParts kNoParts;
const TagMap kNoCodes;

// The side of an isolated code ("it"): "open" or "close", from its own "pos" (TMX says
// "begin" and "end") or its kind; none for a code that is neither.
std::optional<std::string_view> isolated_side(const unit::TagMapEntry& code) {
  for (const auto& [key, value] : code.attributes) {
    if (key != "pos") continue;
    if (value == "begin" || value == "open") return "open";
    if (value == "end" || value == "close") return "close";
  }
  if (is_open_code(code)) return "open";
  if (is_close_code(code)) return "close";
  return std::nullopt;
}

// The markup a code stands for in its source file (the content of a TMX or XLIFF bpt, ept, ph
// or it), or none. A container's (`g`, `mrk`) recorded text is the segment text it encloses,
// already written between its codes: never code data.
const std::string* code_markup(const unit::TagMapEntry& code) {
  if (!code.original_text || code.original_text->empty()) return nullptr;
  if (code.original_name && !inline_codes::original_text_is_markup(*code.original_name))
    return nullptr;
  return &*code.original_text;
}

// A code with markup keeps it inside bpt, ept, ph or it; any other is an empty bx, ex or x
// (only bx and ex pair by rid).
void code_element(std::string& out, const unit::TagMapEntry& code, const Label& label) {
  const bool open = is_open_code(code);
  const bool close = is_close_code(code);
  const std::string* markup = code_markup(code);
  if (!markup) {
    out.push_back('<');
    out.append(open ? "bx" : close ? "ex" : "x");
    append_checked_attribute(out, "id", code.id, label);
    if (code.pair_id && (open || close)) append_checked_attribute(out, "rid", *code.pair_id, label);
    out.append("/>");
    return;
  }
  const std::optional<std::string_view> side =
      code.original_name == "it" ? isolated_side(code) : std::nullopt;
  const std::string_view name = side ? "it" : open ? "bpt" : close ? "ept" : "ph";
  out.push_back('<');
  out.append(name);
  append_checked_attribute(out, "id", code.id, label);
  if (side) {
    append_checked_attribute(out, "pos", *side, label);
  } else if (code.pair_id && (open || close)) {
    append_checked_attribute(out, "rid", *code.pair_id, label);
  }
  out.push_back('>');
  append_checked_text(out, *markup, label);
  out.append("</").append(name).push_back('>');
}

void segment(std::string& out, std::string_view name, std::string_view text,
             const SegmentParts& parts, const TagMap& tag_map,
             std::optional<std::string_view> state, const Label& label) {
  append_indent(out, 4);
  out.push_back('<');
  out.append(name);
  if (state) append_checked_attribute(out, "state", *state, label);
  out.push_back('>');
  if (parts.empty() || !parts_reproduce_text(text, parts, tag_map)) {
    append_checked_text(out, text, label);
  } else {
    for (const auto& part : parts) {
      if (!part.code) {
        append_checked_text(out, part.value, label);
      } else if (const unit::TagMapEntry* code = find_code(tag_map, part.value)) {
        code_element(out, *code, label);
      }
    }
  }
  out.append("</").append(name).push_back('>');
}

}  // namespace

XliffDocumentWriter::XliffDocumentWriter(file_output::BufferedFile& file) : file_(file) {
  file_.write(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<xliff xmlns=\"urn:oasis:names:tc:xliff:document:1.2\" version=\"1.2\">");
}

void XliffDocumentWriter::start_file(std::string_view original, std::string_view data_type,
                                     std::string_view source_locale,
                                     const std::optional<std::string>& target_locale) {
  const Label label{"XLIFF file", std::nullopt};
  std::string out;
  append_indent(out, 1);
  out.append("<file");
  append_checked_attribute(out, "original", original.empty() ? "pavix" : original, label);
  append_checked_attribute(out, "datatype", data_type, label);
  append_checked_attribute(out, "source-language", source_locale, label);
  if (target_locale) append_checked_attribute(out, "target-language", *target_locale, label);
  out.push_back('>');
  append_indent(out, 2);
  out.append("<header/>");
  append_indent(out, 2);
  out.append("<body>");
  file_.write(out);
}

void XliffDocumentWriter::write_unit(std::string_view unit_id, const unit::UnitRecord& unit,
                                     const std::optional<std::string>& target_locale) {
  const Label label{"XLIFF", unit_id};
  std::string out;
  append_indent(out, 3);
  out.append("<trans-unit");
  // The document's unit id, unique and never empty; the id a unit carried in its source file
  // (its "unit_id" extension) may be empty (a TMX unit without tuid) or repeat across files.
  append_checked_attribute(out, "id", unit_id, label);
  const bool tagged = static_cast<bool>(unit.tags);
  const std::optional<std::string>* text = &unit.target;
  std::optional<unit::NativeStatus> status = unit.status;
  const SegmentParts* parts = tagged ? &unit.tags->target_parts : &kNoParts;
  const TagMap* tag_map = tagged ? &unit.tags->target_tag_map : &kNoCodes;
  // The entry of the file's locale by the writers' one rule; without a locale, only a unit with
  // no target of its own takes its one entry: a lone entry of another locale must not be
  // written under the document's target language.
  const std::optional<std::string_view> locale =
      target_locale ? std::optional<std::string_view>(*target_locale) : std::nullopt;
  const unit::TargetRecord* chosen =
      target_locale || !unit.target ? unit::selected_entry(unit, locale, locale, unit_id) : nullptr;
  if (chosen) {
    text = &chosen->text;
    if (chosen->status) status = chosen->status;
    parts = chosen->tags ? &chosen->tags->parts : &kNoParts;
    tag_map = chosen->tags ? &chosen->tags->tag_map : &kNoCodes;
  }
  // Leading, trailing or repeated white space (or a line break) would be folded by a
  // conforming reader unless the unit says it is kept; the unit's own "space" wins.
  const std::string* space = find_pair(unit.extensions, "space");
  if (space && !space->empty()) {
    append_checked_attribute(out, "xml:space", *space, label);
  } else if (needs_space_preserved(unit.source) || (*text && needs_space_preserved(**text))) {
    out.append(" xml:space=\"preserve\"");
  }
  out.push_back('>');
  segment(out, "source", unit.source, tagged ? unit.tags->source_parts : kNoParts,
          tagged ? unit.tags->source_tag_map : kNoCodes, std::nullopt, label);
  // A state the unit keeps stays the target's while its status is the one it was read as.
  const std::optional<std::string_view> state = export_unit::xliff_target_state(
      export_unit::status_word(status),
      export_unit::state_of(export_unit::standing_kept_state(status, unit.extensions)));
  if (*text) segment(out, "target", **text, *parts, *tag_map, state, label);
  for (const auto& comment : unit.comments) {
    if (comment.context.empty()) continue;
    append_indent(out, 4);
    out.append("<note>");
    append_checked_text(out, comment.context, label);
    out.append("</note>");
  }
  append_indent(out, 3);
  out.append("</trans-unit>");
  file_.write(out);
}

void XliffDocumentWriter::end_file() {
  std::string out;
  append_indent(out, 2);
  out.append("</body>");
  append_indent(out, 1);
  out.append("</file>");
  file_.write(out);
}

void XliffDocumentWriter::finish() {
  file_.write("\n</xliff>\n");
}

}  // namespace pavix::xml_output
