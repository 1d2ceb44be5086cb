// The CLDR category of each msgstr[n] form of a catalogue: the category shared by every
// sample count (0 to 1000, 10000, 100000, 1000000) that the catalogue's Plural-Forms rule sends
// to form n, in the catalogue's locale; none when the samples of a form fall into several
// categories or into none. The samples are evaluated once per catalogue, on the first
// request, into a table of forms.
//
// Failures: messages::GettextPluralError when the rule sends a sample outside 0 to
// nplurals - 1 (raised by every request, as no table can be made).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "messages/gettext_plural.hpp"
#include "messages/plural_selection.hpp"

namespace pavix::po_extraction {

class PluralCategoryTable {
 public:
  // With no rule or an empty locale every category is none.
  PluralCategoryTable(std::optional<messages::PluralForms> rule, std::string locale);

  // The category of form `index` (ASCII digits without leading zeros).
  std::optional<messages::Category> category(const std::string& index);

 private:
  void build();

  std::optional<messages::PluralForms> rule_;
  std::string locale_;
  bool built_ = false;
  // Per form some sample reaches: a bit per category (by its number) of those samples.
  std::unordered_map<int, std::uint8_t> categories_of_form_;
};

}  // namespace pavix::po_extraction
