// The gettext data a document read from a catalogue, or from its XLIFF or TMX form, carries in
// its extensions, and the TMX properties that carry it on: the catalogue's header on the TMX
// header, an entry's msgid, context, flags, references and previous msgid on each of its
// units. They
// are the properties the catalogue's own TMX form writes and the TMX reader reads back, so a
// catalogue that goes through XLIFF and TMX comes back with its contexts, flags and plural
// rule.
#pragma once

#include <string>
#include <string_view>

namespace pavix::xml_output {

struct GettextProperty {
  std::string_view key;   // the extension
  std::string_view type;  // the TMX property
};

inline constexpr GettextProperty kCatalogueHeaderProperties[] = {
    {"po_metadata_json", "x-po-metadata-json"},
    {"po_header_translator_comments", "x-po-header-translator-comments"},
    {"po_header_extracted_comments", "x-po-header-extracted-comments"},
    {"po_header_flags", "x-po-header-flags"},
    {"po_header_previous", "x-po-header-previous"},
};

inline constexpr GettextProperty kEntryProperties[] = {
    {"po_msgid", "x-po-msgid"},        {"po_msgctxt", "x-po-msgctxt"},   {"flags", "x-po-flags"},
    {"references", "x-po-references"}, {"po_previous", "x-po-previous"},
};

// The property type a TMX reader stores a property under ("property." and the type, lower
// case, with "-" and " " as "_").
std::string normalized_property_key(std::string_view type);

// Whether `extensions` (pairs of texts) hold a "property." the TMX reader reads under the
// key it reads a property of `type` under: written as it is, it gives that property.
template <class Pairs>
bool gives_property(const Pairs& extensions, std::string_view type) {
  constexpr std::string_view kPrefix = "property.";
  const std::string key = normalized_property_key(type);
  for (const auto& [name, value] : extensions) {
    const std::string_view given(name);
    if (given.starts_with(kPrefix) && normalized_property_key(given.substr(kPrefix.size())) == key)
      return true;
  }
  return false;
}

// The flags an entry's property carries: its flags but "fuzzy", which the unit's status
// says (a TMX reader takes a "fuzzy" flag for a draft, whatever the status).
std::string flags_without_fuzzy(std::string_view flags);

// Calls `emit(type, value)` for each row of `table` whose extension `find(key)` (a pointer to
// its text, or null) holds a text, unless `given(type)` says the document or unit gives that
// property itself. Flags go without "fuzzy"; nothing empty is emitted.
template <class Table, class Find, class Given, class Emit>
void gettext_properties(const Table& table, Find&& find, Given&& given, Emit&& emit) {
  for (const GettextProperty& row : table) {
    const std::string* value = find(row.key);
    if (!value || value->empty() || given(row.type)) continue;
    if (row.key == "flags") {
      const std::string flags = flags_without_fuzzy(*value);
      if (!flags.empty()) emit(row.type, std::string_view(flags));
      continue;
    }
    emit(row.type, std::string_view(*value));
  }
}

}  // namespace pavix::xml_output
