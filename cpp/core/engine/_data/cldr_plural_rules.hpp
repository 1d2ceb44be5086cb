// The CLDR plural-rule tables, parsed once from the embedded source text.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pavix::cldr {

inline constexpr std::string_view kCldrVersion = "48.2";

// One (category, condition) pair; the category is "zero", "one", "two", "few" or "many".
using RulePair = std::pair<std::string, std::string>;
using RuleTuple = std::vector<RulePair>;

enum class PluralTable { cardinal, ordinal };

// The keys of one table in ascending code-point order with their rule tuples.
const std::vector<std::pair<std::string, RuleTuple>>& plural_table(PluralTable table);

// The entry of `key` (already normalised), or null when the table has no such key.
const RuleTuple* find_plural_entry(PluralTable table, std::string_view key);

}  // namespace pavix::cldr
