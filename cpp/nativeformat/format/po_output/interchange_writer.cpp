/*
 * Writes catalogue records as calls on an XML writer, in two parallel sets for TMX and XLIFF. The
 * header function comes first and leaves the body and the elements around it open for the caller
 * to end; the unit function then runs once per entry. It separates the unit-id marker from the
 * comments, lists the entry's form indexes and writes one unit for each, with the texts
 * select_po_plural_texts picks for the mode. Message data is repeated in each unit of an entry,
 * while notes stand only in the unit of form 0.
 */
#include "po_output/interchange_writer.hpp"

#include <algorithm>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/text/display_quoted.hpp"
#include "po/header.hpp"
#include "po_output/entry_unit_id.hpp"
#include "po_output/po_text.hpp"
#include "unit/unit_id_text.hpp"
#include "xml_output/xml_text.hpp"

namespace pavix::po_output {
namespace {

std::string_view locale_or_und(const std::optional<std::string>& locale) {
  return locale ? std::string_view(*locale) : std::string_view("und");
}

// The separator goes between items only: "fuzzy" and "c-format" with ", " give "fuzzy, c-format",
// one item stands alone, and an empty list gives an empty string.
std::string join_lines(const std::vector<std::string>& lines, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out.append(separator);
    out.append(lines[i]);
  }
  return out;
}

// The decoded unit-id marker and the extracted comments that are not markers.
struct EntryComments {
  std::optional<std::string> unit_id;
  // Views into the entry's own comments, valid only while the entry lives and its comments stay
  // unchanged.
  std::vector<std::string_view> extracted;
};

EntryComments split_extracted_comments(const PoEntry& entry) {
  EntryComments out;
  for (const std::string& comment : entry.extracted_comments) {
    if (auto id = unit::decode_unit_id(comment)) {
      // The first marker wins, as in po_entry_unit_id. Later markers are dropped, so no marker
      // reaches the output as a comment.
      if (!out.unit_id) out.unit_id = std::move(*id);
      continue;
    }
    out.extracted.push_back(comment);
  }
  return out;
}

// Entry 7 gives "po-7" when singular, "po-7[0]" and "po-7[1]" when plural. Form 0 of a plural
// takes its index too, unlike in po_entry_unit_id.
std::string form_id(std::uint64_t entry_number, bool plural, std::uint32_t index) {
  std::string id = "po-" + std::to_string(entry_number);
  if (plural) id.append("[").append(std::to_string(index)).append("]");
  return id;
}

// The header properties shared by TMX (attribute "type") and XLIFF ("prop-type").
template <class Write>
void header_properties(const PoHeaderEntry& header, Write write) {
  if (!header.fields.empty())
    write("x-po-metadata-json", po::encode_po_metadata_json(header.fields));
  if (!header.translator_comments.empty()) {
    write("x-po-header-translator-comments", join_lines(header.translator_comments, "\n"));
  }
  if (!header.extracted_comments.empty()) {
    write("x-po-header-extracted-comments", join_lines(header.extracted_comments, "\n"));
  }
  if (!header.flags.empty()) write("x-po-header-flags", join_lines(header.flags, "\n"));
  if (!header.previous.empty()) write("x-po-header-previous", join_lines(header.previous, "\n"));
}

// Tests the same five lists header_properties writes. A list added there must be added here too,
// or a header holding nothing else would lose it in XLIFF.
bool has_header_content(const PoHeaderEntry& header) {
  return !header.fields.empty() || !header.translator_comments.empty() ||
         !header.extracted_comments.empty() || !header.flags.empty() || !header.previous.empty();
}

}  // namespace

std::vector<std::uint32_t> collect_plural_indexes(const PoEntry& entry) {
  // Form 0 is listed even when plural_forms lacks it, so each entry gives at least one unit; the
  // loop skips 0 to avoid listing it twice. Forms 1 and 2 alone give 0, 1, 2.
  std::vector<std::uint32_t> indexes{0};
  if (entry.msgid_plural.empty()) return indexes;
  for (const auto& form : entry.plural_forms) {
    if (form.first != 0) indexes.push_back(form.first);
  }
  return indexes;
}

PoFormTexts select_po_plural_texts(const PoEntry& entry, std::uint32_t index, PoMode mode) {
  const bool plural = !entry.msgid_plural.empty();
  // For "file" and "files" with three forms, index 0 pairs "file" with the first translation, and
  // indexes 1 and 2 both pair "files" with theirs.
  const std::string_view source = index == 0 ? entry.msgid : entry.msgid_plural;
  std::string_view translation;
  // A plural entry's msgstr is not read here; a form missing from plural_forms leaves the
  // translation empty, which counts as untranslated.
  if (!plural) {
    translation = entry.msgstr;
  } else if (auto it = entry.plural_forms.find(index); it != entry.plural_forms.end()) {
    translation = it->second;
  }
  switch (mode) {
    case PoMode::gettext:
      // No target rather than an empty one, so the writers leave the target element out
      // altogether.
      if (translation.empty()) return {source, std::nullopt};
      return {source, translation};
    case PoMode::target_as_source:
      return {translation.empty() ? source : translation, std::nullopt};
    case PoMode::auto_detect:
    case PoMode::source:
      break;
  }
  return {source, std::nullopt};
}

PoMode document_output_mode(PoMode import_mode) {
  return import_mode == PoMode::target_as_source ? import_mode : PoMode::gettext;
}

void check_tmx_translations_have_locale(const PoEntry& entry, const PoDocumentLocales& locales,
                                        PoMode mode) {
  if (locales.target_locale) return;
  for (const std::uint32_t index : collect_plural_indexes(entry)) {
    // Asks the same selection as write_tmx_unit, so an entry is refused exactly when that function
    // would leave a translation out. In target_as_source mode no form has a target, so nothing is
    // thrown.
    if (select_po_plural_texts(entry, index, mode).target) {
      throw_error(ErrorCode::tmx_target_without_locale,
                  text::display_quoted(po_entry_unit_id(entry, index)));
    }
  }
}

void write_tmx_header(xml_output::XmlMarkup& xml, const PoHeaderEntry& header,
                      const PoDocumentLocales& locales) {
  const std::string_view source = locale_or_und(locales.source_locale);
  xml.start("tmx", {{"version", "1.4"}});
  xml.start("header", {{"creationtool", "pavix"},
                       {"creationtoolversion", "0.5.3"},
                       {"segtype", "sentence"},
                       {"o-tmf", "pavix-gettext"},
                       {"adminlang", source},
                       {"srclang", source},
                       {"datatype", "text"}});
  header_properties(header, [&](std::string_view type, const std::string& text) {
    xml.element("prop", text, {{"type", type}});
  });
  xml.end("header");
  xml.start("body");
}

std::size_t write_tmx_unit(xml_output::XmlMarkup& xml, const PoEntry& entry,
                           std::uint64_t entry_number, const PoDocumentLocales& locales,
                           PoMode mode) {
  const bool plural = !entry.msgid_plural.empty();
  const EntryComments comments = split_extracted_comments(entry);
  // Joined once before the loop, since the forms of an entry share them.
  const std::string flags = join_lines(entry.flags, ", ");
  const std::string references = join_string_list(entry.references);
  const std::vector<std::uint32_t> indexes = collect_plural_indexes(entry);
  for (const std::uint32_t index : indexes) {
    xml.start("tu", {{"tuid", form_id(entry_number, plural, index)}});
    auto prop = [&](std::string_view type, std::string_view text) {
      xml.element("prop", text, {{"type", type}});
    };
    if (comments.unit_id) prop("x-pavix-unit-id", *comments.unit_id);
    prop("x-po-msgid", entry.msgid);
    if (entry.msgctxt) prop("x-po-msgctxt", *entry.msgctxt);
    if (plural) {
      prop("x-po-msgid-plural", entry.msgid_plural);
      prop("x-po-plural-index", std::to_string(index));
      // TMX has no group around the forms of a plural, so the shared entry number is what ties its
      // tu elements together.
      prop("x-po-entry-index", std::to_string(entry_number));
    }
    if (!entry.flags.empty()) prop("x-po-flags", flags);
    if (!entry.references.empty()) prop("x-po-references", references);
    for (const std::string& comment : entry.translator_comments) {
      prop("x-po-translator-comment", comment);
    }
    for (std::string_view comment : comments.extracted) prop("x-po-extracted-comment", comment);
    for (const std::string& line : entry.previous) prop("x-po-previous", line);

    const PoFormTexts texts = select_po_plural_texts(entry, index, mode);
    auto variant = [&](std::string_view locale, std::string_view text) {
      xml.start("tuv", {{"xml:lang", locale}});
      xml.element("seg", text);
      xml.end("tuv");
    };
    variant(locale_or_und(locales.source_locale), texts.source);
    // Without a target locale the translation is silently left out;
    // check_tmx_translations_have_locale has to run before this to refuse such an entry.
    if (locales.target_locale && texts.target) variant(*locales.target_locale, *texts.target);
    // The props above already carry the comments in every tu; the notes repeat them once per
    // entry.
    if (index == 0) {
      for (const std::string& comment : entry.translator_comments) xml.element("note", comment);
      for (std::string_view comment : comments.extracted) xml.element("note", comment);
    }
    xml.end("tu");
  }
  return indexes.size();
}

void write_xliff_file_header(xml_output::XmlMarkup& xml, std::string_view target_path,
                             const PoHeaderEntry& header, const PoDocumentLocales& locales) {
  const std::string original = xml_output::replace_invalid_utf8(target_path);
  // Stays unset without a target locale, while a lacking source locale is written as "und".
  std::optional<std::string_view> target_language;
  if (locales.target_locale) target_language = *locales.target_locale;
  xml.start("xliff", {{"xmlns", "urn:oasis:names:tc:xliff:document:1.2"}, {"version", "1.2"}});
  xml.start("file", {{"original", original},
                     {"datatype", "gettext"},
                     {"source-language", locale_or_und(locales.source_locale)},
                     {"target-language", target_language}});
  xml.start("header");
  // An empty catalogue header gets no prop-group, but the header element itself is still written.
  if (has_header_content(header)) {
    xml.start("prop-group", {{"name", "pavix-gettext-header"}});
    header_properties(header, [&](std::string_view type, const std::string& text) {
      xml.element("prop", text, {{"prop-type", type}});
    });
    xml.end("prop-group");
  }
  xml.end("header");
  xml.start("body");
}

std::size_t write_xliff_unit(xml_output::XmlMarkup& xml, const PoEntry& entry,
                             std::uint64_t entry_number, PoMode mode) {
  const bool plural = !entry.msgid_plural.empty();
  const EntryComments comments = split_extracted_comments(entry);
  // Looks for the exact flag "fuzzy". It belongs to the whole entry, so every translated form of a
  // plural gets the state "needs-translation".
  const bool fuzzy =
      std::find(entry.flags.begin(), entry.flags.end(), "fuzzy") != entry.flags.end();
  const std::vector<std::uint32_t> indexes = collect_plural_indexes(entry);
  if (plural) {
    // The group takes the id without an index, "po-7", which cannot clash with "po-7[0]" and the
    // other ids inside it.
    xml.start("group", {{"id", form_id(entry_number, false, 0)}, {"restype", "x-gettext-plurals"}});
  }
  for (const std::uint32_t index : indexes) {
    const PoFormTexts texts = select_po_plural_texts(entry, index, mode);
    std::optional<std::string_view> space;
    // The attribute stands on the trans-unit and covers source and target together, so one text
    // that needs it is enough.
    if (xml_output::needs_space_preserved(texts.source) ||
        (texts.target && xml_output::needs_space_preserved(*texts.target))) {
      space = "preserve";
    }
    xml.start("trans-unit", {{"id", form_id(entry_number, plural, index)}, {"xml:space", space}});
    xml.element("source", texts.source);
    if (texts.target) {
      xml.element("target", *texts.target, {{"state", fuzzy ? "needs-translation" : "translated"}});
    }
    xml.start("context-group", {{"name", "pavix-gettext"}, {"purpose", "information"}});
    auto context = [&](std::string_view type, std::string_view text) {
      xml.element("context", text, {{"context-type", type}});
    };
    context("x-po-msgid", entry.msgid);
    if (comments.unit_id) context("x-pavix-unit-id", *comments.unit_id);
    if (entry.msgctxt) context("x-po-msgctxt", *entry.msgctxt);
    if (plural) {
      context("x-po-msgid-plural", entry.msgid_plural);
      context("x-po-plural-index", std::to_string(index));
      context("x-po-entry-index", std::to_string(entry_number));
    }
    if (!entry.flags.empty()) context("x-po-flags", join_lines(entry.flags, ", "));
    if (!entry.references.empty()) context("x-po-references", join_string_list(entry.references));
    for (const std::string& line : entry.previous) context("x-po-previous", line);
    xml.end("context-group");
    // Unlike in TMX, comments are written only as notes here, so the unit of form 0 alone carries
    // them for the entry. The "from" value is what tells translator comments from extracted ones.
    if (index == 0) {
      for (const std::string& comment : entry.translator_comments) {
        xml.element("note", comment, {{"from", "po-translator"}});
      }
      for (std::string_view comment : comments.extracted) {
        xml.element("note", comment, {{"from", "developer"}});
      }
    }
    xml.end("trans-unit");
  }
  if (plural) xml.end("group");
  return indexes.size();
}

}  // namespace pavix::po_output
