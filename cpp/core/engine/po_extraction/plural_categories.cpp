#include "po_extraction/plural_categories.hpp"

#include <algorithm>
#include <bit>
#include <string_view>
#include <vector>

#include "messages/plural_forms_header.hpp"
#include "po_extraction/limits.hpp"

namespace pavix::po_extraction {
namespace {

// The counts whose categories stand for a form: 0 to 1000, then three large round numbers.
std::vector<std::uint64_t> sample_counts() {
  std::vector<std::uint64_t> samples;
  for (std::uint64_t n = 0; n <= 1000; ++n) samples.push_back(n);
  samples.insert(samples.end(), {10000, 100000, 1000000});
  return samples;
}

// Whether the nplurals the header writes is one the plural-rule reader takes (1 to 32). A
// catalogue that counts its forms otherwise is read as the gettext tools and the native PO
// reader read it: its units come, with no category from the rule.
bool counts_forms_in_range(std::string_view plural_forms) {
  const auto digits = messages::find_plural_forms_settings(plural_forms).nplurals;
  if (!digits) return true;  // the reader's own message says what is missing
  const std::size_t first = std::min(digits->find_first_not_of('0'), digits->size());
  const std::string_view significant = digits->substr(first);
  if (significant.empty() || significant.size() > 2) return false;
  int value = 0;
  for (char d : significant) value = value * 10 + (d - '0');
  return value >= 1 && value <= 32;
}

}  // namespace

PluralCategoryTable::PluralCategoryTable(std::optional<std::string> plural_forms,
                                         std::string locale)
    : plural_forms_(std::move(plural_forms)), locale_(std::move(locale)) {
  if (plural_forms_ && plural_forms_->empty()) plural_forms_.reset();
}

void PluralCategoryTable::build() {
  static const std::vector<std::uint64_t> kSamples = sample_counts();
  if (!counts_forms_in_range(*plural_forms_)) {
    built_ = true;  // no form has a category
    return;
  }
  const messages::PluralForms rule =
      messages::parse_plural_forms(*plural_forms_, kPluralFormsMaxTokens);
  const auto rules = messages::locale_rules(locale_, messages::PluralTable::cardinal);
  std::unordered_map<int, std::uint8_t> table;
  for (std::uint64_t n : kSamples) {
    const int form = messages::plural_index_64(*rule.root, rule.nplurals, n);
    const auto category = messages::select_category(*rules, messages::PluralOperands::of_whole(n));
    table[form] |= static_cast<std::uint8_t>(1u << static_cast<int>(category));
  }
  categories_of_form_ = std::move(table);
  built_ = true;
}

std::optional<messages::Category> PluralCategoryTable::category(const std::string& index) {
  if (!plural_forms_ || locale_.empty()) return std::nullopt;
  if (!built_) build();
  // Indexes past the table (and numbers of any length) have no sample.
  if (index.size() > 9) return std::nullopt;
  const auto found = categories_of_form_.find(std::stoi(index));
  if (found == categories_of_form_.end()) return std::nullopt;
  const std::uint8_t bits = found->second;
  if (std::popcount(bits) != 1) return std::nullopt;
  return static_cast<messages::Category>(std::countr_zero(bits));
}

}  // namespace pavix::po_extraction
