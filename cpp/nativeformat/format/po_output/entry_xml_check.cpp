#include "po_output/entry_xml_check.hpp"

#include <string>
#include <string_view>

#include "pavix/common/errors.hpp"
#include "pavix/text/display_quoted.hpp"
#include "po_output/entry_unit_id.hpp"
#include "xml_output/xml_text.hpp"

namespace pavix::po_output {

using xml_output::check_xml10_chars;

namespace {

// Tests the entry's texts in their order; `where` follows each field's name in a refusal.
void check_entry_texts(const PoEntry& entry, const std::string& where) {
  std::string named;
  const auto label = [&](std::string_view field) -> std::string_view {
    if (where.empty()) return field;
    named.assign(field).append(where);
    return named;
  };
  check_xml10_chars(entry.msgid, label("PO msgid"));
  check_xml10_chars(entry.msgid_plural, label("PO msgid_plural"));
  check_xml10_chars(entry.msgstr, label("PO msgstr"));
  if (entry.msgctxt) check_xml10_chars(*entry.msgctxt, label("PO msgctxt"));
  const std::string field(label("PO entry field"));
  for (const auto& form : entry.plural_forms) check_xml10_chars(form.second, field);
  for (const auto* list :
       {&entry.flags, &entry.extracted_comments, &entry.translator_comments, &entry.previous}) {
    for (const std::string& text : *list) check_xml10_chars(text, field);
  }
  for (const PoReference& reference : entry.references) {
    check_xml10_chars(reference.path, label("PO reference path"));
    check_xml10_chars(reference.line, label("PO reference line"));
  }
}

}  // namespace

void check_po_entry_xml_chars(const PoEntry& entry, std::string_view file) {
  try {
    check_entry_texts(entry, {});
  } catch (const ValueError&) {
    // Refused: the same test again, its message now naming the unit and the file, which
    // an entry that passes never spends the time to name.
    std::string where = " of unit " + text::display_quoted(po_entry_unit_id(entry));
    if (!file.empty()) where += " in " + text::display_quoted(file);
    check_entry_texts(entry, where);
    throw;
  }
}

void check_po_header_xml_chars(const PoHeaderEntry& header) {
  for (const auto& [key, value] : header.fields) {
    check_xml10_chars(key, "PO metadata key");
    check_xml10_chars(value, "PO metadata value");
  }
  // The header's comments, flags and previous lines are written as properties too.
  for (const auto* list :
       {&header.translator_comments, &header.extracted_comments, &header.flags, &header.previous}) {
    for (const std::string& text : *list) check_xml10_chars(text, "PO entry field");
  }
}

}  // namespace pavix::po_output
