// Plural category selection for a locale (table lookup with fallback to shorter locale
// codes, cached parsing) and the gettext Plural-Forms header derived from the same rules.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "_data/cldr_plural_rules.hpp"
#include "messages/lru_cache.hpp"
#include "messages/plural_rules.hpp"

namespace pavix::messages {

// Numbered as the members of the package's PluralCategory enumeration (0 is "generic").
enum class Category : uint8_t { zero = 1, one, two, few, many, other };

std::string_view category_name(Category category);
Category category_of_name(std::string_view name);  // throws ValueError for unknown names

using cldr::PluralTable;

// The table entry found for `locale`, or an empty tuple.
const cldr::RuleTuple& raw_locale_rules(std::string_view locale, PluralTable table);

using LocaleRules = std::vector<std::pair<Category, std::shared_ptr<const Rule>>>;

// Both cached (kMaxCachedRules condition texts and kMaxCachedLocales (locale, table) pairs,
// bounded in bytes); texts longer than the cached keys are parsed on every call.
std::shared_ptr<const Rule> cached_rule(std::string_view condition);
std::shared_ptr<const LocaleRules> locale_rules(std::string_view locale, PluralTable table);

Category select_category(const LocaleRules& rules, const PluralOperands& operands);

// The categories a gettext catalogue of `locale` lists, msgstr[k] holding the k-th:
// those of `raw` that whole numbers reach, then other when whole numbers reach it.
std::vector<Category> gettext_categories(std::string_view locale, const cldr::RuleTuple& raw);
std::string gettext_plural_forms(std::string_view locale);

}  // namespace pavix::messages
