#include "po_output/entry_xml_check.hpp"

#include "xml_output/xml_text.hpp"

namespace pavix::po_output {

using xml_output::check_xml10_chars;

void check_po_entry_xml_chars(const PoEntry& entry) {
  check_xml10_chars(entry.msgid, "PO msgid");
  check_xml10_chars(entry.msgid_plural, "PO msgid_plural");
  check_xml10_chars(entry.msgstr, "PO msgstr");
  if (entry.msgctxt) check_xml10_chars(*entry.msgctxt, "PO msgctxt");
  constexpr const char* kField = "PO entry field";
  for (const auto& form : entry.plural_forms) check_xml10_chars(form.second, kField);
  for (const auto* list :
       {&entry.flags, &entry.extracted_comments, &entry.translator_comments, &entry.previous}) {
    for (const std::string& text : *list) check_xml10_chars(text, kField);
  }
  for (const PoReference& reference : entry.references) {
    check_xml10_chars(reference.path, "PO reference path");
    check_xml10_chars(reference.line, "PO reference line");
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
