/*
 * Maps a locale and a number's operands to a plural category, and writes the matching gettext
 * header. raw_locale_rules finds the table entry, locale_rules turns its conditions into parsed
 * rules through cached_rule, and select_category returns the first category whose rule matches.
 * Parsed results are shared as pointers to const through two process-wide caches, with a small
 * per-thread memory in front of the locale one. gettext_plural_forms uses the same parsed
 * conditions, so header and selection agree on whole numbers it samples.
 */
#include "messages/plural_selection.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "messages/limits.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"

namespace pavix::messages {
namespace {

// Indexed by the numeric value of Category, so the order must follow that enumeration; index 0 has
// no enumerator.
constexpr std::array<std::string_view, 7> kCategoryNames = {"generic", "zero", "one",  "two",
                                                            "few",     "many", "other"};

struct LocaleKey {
  std::string locale;
  PluralTable table;
  bool operator==(const LocaleKey&) const = default;
};

struct LocaleKeyHash {
  size_t operator()(const LocaleKey& key) const {
    return std::hash<std::string>()(key.locale) ^ static_cast<size_t>(key.table);
  }
};

// What an entry costs besides its key: list and index nodes, and the parsed value.
constexpr size_t kEntryOverhead = 256;

// Both caches are bounded in bytes by their entry counts times their longest keys.
LruCache<std::string, Rule>& rule_cache() {
  static auto* cache = new LruCache<std::string, Rule>(
      kMaxCachedRules, kMaxCachedRules * (2 * kMaxCachedConditionBytes + kEntryOverhead));
  return *cache;
}

LruCache<LocaleKey, LocaleRules, LocaleKeyHash>& locale_cache() {
  static auto* cache = new LruCache<LocaleKey, LocaleRules, LocaleKeyHash>(
      kMaxCachedLocales, kMaxCachedLocales * (2 * kMaxCachedLocaleBytes + kEntryOverhead));
  return *cache;
}

// The length of the longest key of a table: longer codes are cut before any lookup.
size_t longest_key(PluralTable table) {
  static const auto lengths = [] {
    std::array<size_t, 2> result{};
    for (PluralTable each : {PluralTable::cardinal, PluralTable::ordinal})
      for (const auto& entry : cldr::plural_table(each))
        result[static_cast<size_t>(each)] =
            std::max(result[static_cast<size_t>(each)], entry.first.size());
    return result;
  }();
  return lengths[static_cast<size_t>(table)];
}

// Whole numbers that decide which categories a gettext catalogue needs.
std::vector<uint64_t> gettext_samples() {
  std::vector<uint64_t> samples;
  for (uint64_t n = 0; n <= 2000; ++n) samples.push_back(n);
  for (uint64_t n : {10000, 100000, 1000000, 2000000, 10000000}) samples.push_back(n);
  return samples;
}

}  // namespace

std::string_view category_name(Category category) {
  return kCategoryNames[static_cast<size_t>(category)];
}

Category category_of_name(std::string_view name) {
  // Starts at 1, so "generic" is rejected like an unknown name.
  for (size_t k = 1; k < kCategoryNames.size(); ++k)
    if (kCategoryNames[k] == name) return static_cast<Category>(k);
  throw_error(ErrorCode::plural_category_unknown, name);
}

// Lowers the code, turns "_" into "-" and drops subtags from the right until an entry is found:
// pt_BR tries pt-br, then pt. The returned reference is to a table entry or to the static empty
// tuple, so it outlives the call.
const cldr::RuleTuple& raw_locale_rules(std::string_view locale, PluralTable table) {
  static const cldr::RuleTuple kEmpty;
  std::string code(locale);
  for (char& c : code)
    c = c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Codes longer than every key are cut without lookups: each cut scans only what it drops,
  // so a long code of many subtags costs linear time.
  const size_t longest = longest_key(table);
  while (code.size() > longest) {
    size_t dash = code.rfind('-');
    code.resize(dash == std::string::npos ? 0 : dash);
  }
  while (!code.empty()) {
    if (const cldr::RuleTuple* entry = cldr::find_plural_entry(table, code)) return *entry;
    size_t dash = code.rfind('-');
    code.resize(dash == std::string::npos ? 0 : dash);
  }
  return kEmpty;
}

std::shared_ptr<const Rule> cached_rule(std::string_view condition) {
  if (condition.size() > kMaxCachedConditionBytes)
    return std::make_shared<const Rule>(parse_rule(condition));
  std::string key(condition);
  // Lookup and insertion are separate steps, so two threads that miss together may both parse the
  // text. A condition that fails to parse throws before insert is called and is not cached.
  if (auto found = rule_cache().find(key)) return found;
  return rule_cache().insert(key, std::make_shared<const Rule>(parse_rule(condition)),
                             2 * key.size() + kEntryOverhead);
}

std::shared_ptr<const LocaleRules> locale_rules(std::string_view locale, PluralTable table) {
  auto make = [&] {
    LocaleRules rules;
    // Table order is kept, because select_category takes the first match.
    for (const auto& [category, condition] : raw_locale_rules(locale, table))
      rules.emplace_back(category_of_name(category), cached_rule(condition));
    return std::make_shared<const LocaleRules>(std::move(rules));
  };
  if (locale.size() > kMaxCachedLocaleBytes) return make();
  // Each thread remembers its last locale per table: a program formats in one locale at a
  // time, and this spares the shared cache's lock and hashing.
  struct Recent {
    std::string locale;
    std::shared_ptr<const LocaleRules> rules;
  };
  thread_local std::array<Recent, 2> recent;
  Recent& last = recent[static_cast<size_t>(table)];
  // A fresh slot has an empty locale and no rules; without the null check, a request for the
  // locale "" would match it and return a null pointer.
  if (last.rules && last.locale == locale) return last.rules;
  LocaleKey key{std::string(locale), table};
  auto rules = locale_cache().find(key);
  if (!rules) rules = locale_cache().insert(key, make(), 2 * key.locale.size() + kEntryOverhead);
  // The key is moved from only after the insertion has used it. Holding the shared pointer here
  // keeps the rules alive even if the shared cache evicts them.
  last = Recent{std::move(key.locale), rules};
  return rules;
}

Category select_category(const LocaleRules& rules, const PluralOperands& operands) {
  for (const auto& [category, rule] : rules)
    if (rule->matches(operands)) return category;
  return Category::other;
}

// `raw` must be the table entry of the same `locale`: the samples are classified by the locale's
// rules, while the order of the result comes from `raw`.
std::vector<Category> gettext_categories(std::string_view locale, const cldr::RuleTuple& raw) {
  static const std::vector<uint64_t> samples = gettext_samples();
  auto rules = locale_rules(locale, PluralTable::cardinal);
  std::array<bool, kCategoryNames.size()> present{};
  for (uint64_t n : samples)
    present[static_cast<size_t>(select_category(*rules, PluralOperands::of_whole(n)))] = true;
  std::vector<Category> list;
  for (const auto& pair : raw) {
    Category category = category_of_name(pair.first);
    if (present[static_cast<size_t>(category)] &&
        std::find(list.begin(), list.end(), category) == list.end())
      list.push_back(category);
  }
  if (present[static_cast<size_t>(Category::other)]) list.push_back(Category::other);
  // The list must not be empty, since gettext_plural_forms subtracts one from its size.
  if (list.empty()) list.push_back(Category::other);
  return list;
}

std::string gettext_plural_forms(std::string_view locale) {
  const cldr::RuleTuple& raw = raw_locale_rules(locale, PluralTable::cardinal);
  std::vector<Category> list = gettext_categories(locale, raw);
  std::string expression = std::to_string(list.size() - 1);
  // Wraps the expression from the inside out, starting with the last index as the final else, so
  // the last category is never tested. For {one, other} with "n = 1", "1" becomes ((((n == 1))) ?
  // 0 : 1). A single category skips the loop and gives plural=0.
  for (size_t k = list.size() - 1; k-- > 0;) {
    std::string_view name = category_name(list[k]);
    auto pair =
        std::find_if(raw.begin(), raw.end(), [&](const auto& p) { return p.first == name; });
    // The search cannot fail here: "other" is appended last, so the earlier names came from `raw`.
    expression = "(" + cached_rule(pair->second)->gettext_expression() + " ? " + std::to_string(k) +
                 " : " + expression + ")";
  }
  return "nplurals=" + std::to_string(list.size()) + "; plural=" + expression + ";";
}

}  // namespace pavix::messages
