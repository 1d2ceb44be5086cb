// The native forms of a document's metadata: the header of an interchange document (and of
// a materialised BaseStructure), and the header a TMX, XLIFF or PO reader keeps while it
// reads. Plain values like the unit records: copies are deep, nothing refers to the
// interpreter.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "unit/unit_record.hpp"

namespace pavix::unit {

// Fields in the order of BaseStructure's metadata; the defaults are those a document file
// omits.
struct DocumentHeader {
  std::string source_locale;
  std::optional<std::string> target_locale{};
  std::vector<std::string> target_locales{};
  std::string format_version = "0.1";
  std::string export_origin{};
  std::string export_timestamp{};
  std::optional<std::string> source_language{};
  std::optional<std::string> target_language{};
  std::vector<std::string> target_languages{};
  StringPairs extensions{};

  bool operator==(const DocumentHeader&) const = default;
};

// What a reader has learnt of its document so far. `version` is the file format's own
// version (TMX or XLIFF; "0.1" for PO), not a DocumentHeader's format_version, though a
// header taken from a document for export carries that value. Extensions have no order and
// a repeated key keeps the later value.
struct ReaderHeader {
  std::string version;
  std::vector<std::string> target_locales;
  std::vector<std::string> target_languages;
  std::string export_origin;
  std::string export_timestamp;
  std::optional<std::string> source_locale;
  std::optional<std::string> target_locale;
  std::optional<std::string> source_language;
  std::optional<std::string> target_language;
  std::unordered_map<std::string, std::string> extensions;

  bool operator==(const ReaderHeader&) const = default;
};

// The pairs as a map; a repeated key keeps the later value.
inline std::unordered_map<std::string, std::string> pairs_into_map(StringPairs pairs) {
  std::unordered_map<std::string, std::string> map;
  map.reserve(pairs.size());
  for (auto& [key, value] : pairs) map.insert_or_assign(std::move(key), std::move(value));
  return map;
}

}  // namespace pavix::unit
