/*
 * Writes translation units as an XLIFF 1.2 or TMX 1.4 document, straight into a buffered file. The
 * constructor writes everything up to the open body element, write_unit adds one unit in the
 * chosen format, and finish closes the open elements and commits the file, so the calls must come
 * in that order. The header's locales are shared by all units: they choose the XLIFF target and
 * supply the TMX variant openings. Missing locales that a format needs, and ambiguous targets, are
 * reported by throwing.
 */
#include "xml_output/document_writer.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "export_unit/written_state.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/text/display_quoted.hpp"
#include "xliff/states.hpp"
#include "xml_output/gettext_properties.hpp"
#include "xml_output/xml_text.hpp"

namespace pavix::xml_output {
namespace {

using Properties = std::unordered_map<std::string, std::string>;

const std::string* find(const Properties& map, const std::string& key) {
  auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

std::string_view extension_or(const unit::ReaderHeader& header, const std::string& key,
                              std::string_view fallback) {
  // The fallback stands in for a missing key only; an extension that is present but empty is used
  // as it is.
  const std::string* value = find(header.extensions, key);
  return value ? std::string_view(*value) : fallback;
}

// "<tuv xml:lang="<locale>"><seg>", as the element writer writes these start tags.
std::string tmx_variant_opening(std::string_view locale) {
  std::string out = "<tuv xml:lang=\"";
  append_escaped_attribute(out, locale);
  out.append("\"><seg>");
  return out;
}

const std::string kUnitIdKey = "unit_id";
const std::string kSpaceKey = "space";
const std::string kKeptStateKey(xliff::kKeptStateExtension);

// The view points into the given string, which must outlive it.
std::optional<std::string_view> as_view(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return std::string_view(*text);
}

}  // namespace

XmlDocumentWriter::XmlDocumentWriter(file_output::BufferedFile& file, XmlKind kind,
                                     const unit::ReaderHeader& header, std::string_view data_type)
    : markup_(file), kind_(kind), header_(header) {
  markup_.declaration();
  if (kind_ == XmlKind::xliff) {
    if (!header.source_locale) throw_error(ErrorCode::xliff_export_without_source_locale);
    markup_.start("xliff",
                  {{"xmlns", "urn:oasis:names:tc:xliff:document:1.2"}, {"version", "1.2"}});
    markup_.start("file", {{"original", "pavix"},
                           {"datatype", data_type},
                           {"source-language", *header.source_locale},
                           {"target-language", as_view(header.target_locale)}});
    markup_.empty("header");
    markup_.start("body");
    return;
  }
  markup_.start("tmx", {{"version", "1.4"}});
  if (!header.source_locale) throw_error(ErrorCode::tmx_export_without_source_locale);
  const std::string_view source = *header.source_locale;
  // The openings are built and escaped once here, as they are the same for every unit. Without a
  // target locale target_variant_ is left unset, and write_tmx_unit throws before it would use it.
  source_variant_ = tmx_variant_opening(source);
  if (header.target_locale) target_variant_ = tmx_variant_opening(*header.target_locale);
  // An empty timestamp is passed on as no value rather than as an empty date.
  std::optional<std::string_view> creation_date;
  if (!header.export_timestamp.empty()) creation_date = header.export_timestamp;
  markup_.start("header", {{"creationtool", extension_or(header, "tool_name", "pavix")},
                           {"creationtoolversion", extension_or(header, "tool_version", "0.1")},
                           {"segtype", extension_or(header, "segmentation", "sentence")},
                           {"o-tmf", extension_or(header, "translation_memory_format", "pavix")},
                           {"adminlang", extension_or(header, "admin_locale", source)},
                           {"srclang", source},
                           {"datatype", extension_or(header, "data_type", "text")},
                           {"creationdate", creation_date}});
  std::vector<std::pair<std::string_view, std::string_view>> properties;
  for (const auto& [key, value] : header.extensions) {
    // The prefix has 9 characters, so property.domain is written as a prop of type domain. The
    // views point into header.extensions, which must not change while they are in use.
    if (key.starts_with("property."))
      properties.emplace_back(std::string_view(key).substr(9), value);
  }
  // An unordered map has no fixed order; sorting by type, then value, makes the output the same
  // for equal headers.
  std::sort(properties.begin(), properties.end());
  for (const auto& [type, value] : properties) markup_.element("prop", value, {{"type", type}});
  // The callbacks look up an extension by key, tell whether the extensions give a property of some
  // type, and write one prop element. They run after the sorted properties, so what they write
  // follows those.
  gettext_properties(
      kCatalogueHeaderProperties,
      [&](std::string_view key) { return find(header.extensions, std::string(key)); },
      [&](std::string_view type) { return gives_property(header.extensions, type); },
      [&](std::string_view type, std::string_view value) {
        markup_.element("prop", value, {{"type", type}});
      });
  markup_.end("header");
  markup_.start("body");
}

void XmlDocumentWriter::write_unit(const XmlUnit& unit, bool include_empty) {
  if (kind_ == XmlKind::xliff) {
    write_xliff_unit(unit);
  } else {
    write_tmx_unit(unit, include_empty);
  }
}

void XmlDocumentWriter::write_xliff_unit(const XmlUnit& unit) {
  const std::string* id = find(unit.properties, kUnitIdKey);
  const std::string* space = find(unit.properties, kSpaceKey);
  std::optional<std::string_view> space_value;
  // An empty property counts as absent, which leaves the choice to the whitespace test further
  // down.
  if (space && !space->empty()) space_value = *space;
  std::optional<std::string_view> target = as_view(unit.target);
  // The unit's own target comes first. The list of targets is searched only when there is none,
  // target_chosen is not set and the header names a target locale.
  if (!unit.target_chosen && !target && header_.target_locale) {
    for (const auto& [locale, text] : unit.targets) {
      // Only the unit's locale is normalised here; the header's is compared as it stands and so
      // must already be in normalised form to match.
      if (normalize_locale_code(locale) != *header_.target_locale) continue;
      // A second match throws even if both texts are equal, since a trans-unit is written with one
      // target. An empty first match counts as well, because the optional then holds an empty
      // text.
      if (target) {
        throw_error(ErrorCode::unit_duplicate_targets, text::display_quoted(unit.unit_id),
                    *header_.target_locale);
      }
      target = text;
    }
  }
  // A recorded space value wins. Otherwise one text that needs its whitespace kept, source or
  // target, is enough to mark the whole unit, because the attribute stands on trans-unit and
  // covers both.
  if (!space_value &&
      (needs_space_preserved(unit.source) || (target && needs_space_preserved(*target)))) {
    space_value = "preserve";
  }
  // An empty recorded id (a TMX unit without tuid) would give every such unit the same XLIFF
  // id, and readers that key units by id would merge them: the unit's own id is unique.
  const std::string_view xliff_id = id && !id->empty() ? std::string_view(*id) : unit.unit_id;
  markup_.start("trans-unit", {{"id", xliff_id}, {"xml:space", space_value}});
  markup_.element("source", unit.source);
  // The state is an attribute of target, so a unit without a target is written without its state.
  const std::optional<std::string_view> state = export_unit::xliff_target_state(
      unit.status, export_unit::state_of(find(unit.properties, kKeptStateKey)));
  if (target) markup_.element("target", *target, {{"state", state}});
  markup_.end("trans-unit");
}

void XmlDocumentWriter::write_tmx_unit(const XmlUnit& unit, bool include_empty) {
  const std::string* id = find(unit.properties, kUnitIdKey);
  std::optional<std::string_view> tuid;
  // Unlike the XLIFF id, an empty one is not replaced by the unit's own id: the tu gets no tuid
  // value.
  if (id && !id->empty()) tuid = *id;
  markup_.start("tu", {{"tuid", tuid}});
  // The status unknown is left out, so a unit without this prop is one whose status was unknown.
  if (unit.status != "unknown") markup_.element("prop", unit.status, {{"type", "x-status"}});
  const std::string* kept = find(unit.properties, kKeptStateKey);
  // The body dereferences kept, so this test must be false when no state was recorded.
  if (export_unit::kept_state_stands(unit.status, export_unit::state_of(kept))) {
    markup_.element("prop", *kept, {{"type", xliff::kKeptStateProperty}});
  }
  gettext_properties(
      kEntryProperties,
      [&](std::string_view key) { return find(unit.properties, std::string(key)); },
      [&](std::string_view type) {
        return find(unit.properties, "property." + std::string(type)) != nullptr;
      },
      [&](std::string_view type, std::string_view value) {
        markup_.element("prop", value, {{"type", type}});
      });
  if (!header_.source_locale) throw_error(ErrorCode::tmx_export_without_source_locale);
  write_tmx_variant(source_variant_, unit.source);
  // This target is written even when its text is empty; include_empty governs just the list of
  // targets below.
  if (unit.target) {
    if (!header_.target_locale) {
      throw_error(ErrorCode::tmx_export_without_target_locale);
    }
    write_tmx_variant(target_variant_, *unit.target);
  }
  for (const auto& [locale, text] : unit.targets) {
    // These locales differ from unit to unit, so each opening is built on the spot. With
    // include_empty false, a locale with an empty text gets no variant at all.
    if (include_empty || !text.empty()) write_tmx_variant(tmx_variant_opening(locale), text);
  }
  markup_.end("tu");
}

// Appends directly to the file's buffer instead of going through markup_. The opening is already
// escaped and must not be escaped again, while the text still has to be. The buffer is checked for
// draining once per variant, after its closing tags.
void XmlDocumentWriter::write_tmx_variant(std::string_view opening, std::string_view text) {
  std::string& out = markup_.file().buffer();
  out.append(opening);
  append_escaped_text(out, text);
  out.append("</seg></tuv>");
  markup_.file().drain_if_full();
}

void XmlDocumentWriter::finish() {
  // The end tags mirror the elements the constructor left open, innermost first; XLIFF has a file
  // level that TMX lacks.
  if (kind_ == XmlKind::xliff) {
    markup_.end("body");
    markup_.end("file");
    markup_.end("xliff");
  } else {
    markup_.end("body");
    markup_.end("tmx");
  }
  markup_.raw("\n");
  // Commit comes after the last byte, so a document abandoned by an exception never reaches this
  // call.
  markup_.file().commit();
}

}  // namespace pavix::xml_output
