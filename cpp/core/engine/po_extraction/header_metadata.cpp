/*
 * Parses the text of a catalogue header into an ordered list of named fields, looks fields up in
 * it and writes it as a JSON object.
 */
#include "po_extraction/header_metadata.hpp"

#include <algorithm>

#include "pavix/text/json_string.hpp"
#include "po_extraction/interpreter_text.hpp"

namespace pavix::po_extraction {

HeaderFields metadata_from_header(std::string_view msgstr) {
  HeaderFields fields;
  for_each_line(msgstr, [&](std::string_view line) {
    // Splits at the first colon, so a value such as "10:30" keeps its own. Lines without a colon
    // are dropped.
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return;
    std::string name(strip(line.substr(0, colon)));
    std::string value(strip(line.substr(colon + 1)));
    for (auto& field : fields) {
      if (field.first == name) {
        // For a repeated name the last value wins but the first place stays: A=1, B=2, A=3 gives
        // A=3, B=2.
        field.second = std::move(value);
        return;
      }
    }
    fields.emplace_back(std::move(name), std::move(value));
  });
  return fields;
}

// The name must match exactly, case included. The result points into `fields` and must be used
// before the list is changed or moved.
const std::string* header_field(const HeaderFields& fields, std::string_view name) {
  for (const auto& field : fields)
    if (field.first == name) return &field.second;
  return nullptr;
}

std::string header_fields_json(const HeaderFields& fields) {
  // Sorting pointers leaves the caller's field order untouched.
  std::vector<const std::pair<std::string, std::string>*> sorted;
  for (const auto& field : fields) sorted.push_back(&field);
  // Byte order of UTF-8 is code point order.
  std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->first < b->first; });
  std::string out = "{";
  for (const auto* field : sorted) {
    // Still just the brace before the first field, so no comma is written there; an empty list
    // gives "{}".
    if (out.size() > 1) out += ',';
    text::append_json_string(out, field->first);
    out += ':';
    text::append_json_string(out, field->second);
  }
  out += '}';
  return out;
}

}  // namespace pavix::po_extraction
