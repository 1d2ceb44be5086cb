/*
 * Turns the embedded rule text into a cardinal and an ordinal table the first time either is asked
 * for, and answers lookups by binary search. load() walks the lines, a section heading choosing
 * the table that the following lines fill, and sorts both tables at the end, which
 * find_plural_entry relies on.
 */
#include "_data/cldr_plural_rules.hpp"

#include <algorithm>
#include <stdexcept>

#include "pavix/common/error_table.hpp"
#include "pavix/text/split.hpp"

namespace pavix::cldr {
namespace {

constexpr std::string_view kSource =
#include "_data/cldr_plural_rules.inc"
    ;

using Table = std::vector<std::pair<std::string, RuleTuple>>;

// Strips spaces only; a tab or carriage return stays part of the text.
std::string_view trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

using pavix::text::split;

// "one: a; few: b" gives (one, a) and (few, b). Blank text gives an empty tuple, so its key is
// found but has no rules.
RuleTuple parse_tuple(std::string_view text) {
  RuleTuple tuple;
  if (trim(text).empty()) return tuple;
  for (std::string_view pair : split(text, ";")) {
    size_t colon = pair.find(':');
    if (colon == std::string_view::npos) throw_error(ErrorCode::plural_table_pair_malformed);
    tuple.emplace_back(std::string(trim(pair.substr(0, colon))),
                       std::string(trim(pair.substr(colon + 1))));
  }
  return tuple;
}

struct Tables {
  Table cardinal;
  Table ordinal;
};

Tables load() {
  Tables tables;
  Table* current = nullptr;
  for (std::string_view line : split(kSource, "\n")) {
    line = trim(line);
    if (line.empty()) continue;
    if (line == "[cardinal]") {
      current = &tables.cardinal;
    } else if (line == "[ordinal]") {
      current = &tables.ordinal;
    } else {
      size_t bar = line.find('|');
      // A rule line before the first heading has no table to go to and is refused like one without
      // a bar.
      if (!current || bar == std::string_view::npos)
        throw_error(ErrorCode::plural_table_line_malformed);
      RuleTuple tuple = parse_tuple(line.substr(bar + 1));
      // Several keys may share a line: "x y | one: a" stores the tuple under both x and y.
      for (std::string_view key : split(trim(line.substr(0, bar)), " "))
        if (!key.empty()) current->emplace_back(std::string(key), tuple);
    }
  }
  for (Table* table : {&tables.cardinal, &tables.ordinal})
    std::sort(table->begin(), table->end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
  return tables;
}

const Tables& tables() {
  // Initialised once even when threads race; if load() throws, the next call tries again.
  static const Tables loaded = load();
  return loaded;
}

}  // namespace

const Table& plural_table(PluralTable table) {
  return table == PluralTable::cardinal ? tables().cardinal : tables().ordinal;
}

const RuleTuple* find_plural_entry(PluralTable table, std::string_view key) {
  const Table& entries = plural_table(table);
  auto it = std::lower_bound(entries.begin(), entries.end(), key,
                             [](const auto& entry, std::string_view k) { return entry.first < k; });
  // lower_bound stops at the first key not below the wanted one, which may be a different key.
  if (it == entries.end() || it->first != key) return nullptr;
  return &it->second;
}

}  // namespace pavix::cldr
