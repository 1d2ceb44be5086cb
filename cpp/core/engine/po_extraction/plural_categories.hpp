// The CLDR category of each msgstr[n] form of a catalogue: the category shared by every
// sample count (0 to 1000, 10000, 100000, 1000000) that the catalogue's Plural-Forms rule sends
// to form n, in the catalogue's locale; none when the samples of a form fall into several
// categories or into none. The rule is read and the samples are evaluated once per catalogue,
// on the first request, into a table of forms: a catalogue whose header holds a garbled
// Plural-Forms value but no plural entry reads like any other, as the gettext tools read it.
//
// Failures: messages::GettextPluralError when the Plural-Forms value cannot be read or the
// rule sends a sample outside 0 to nplurals - 1 (raised by every request, as no table can be
// made). An nplurals outside 1 to 32 is no failure: every category is then none.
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
  // `plural_forms` is the header's Plural-Forms value; with none (or an empty one), or an
  // empty locale, every category is none.
  PluralCategoryTable(std::optional<std::string> plural_forms, std::string locale);

  // The category of form `index` (ASCII digits without leading zeros).
  std::optional<messages::Category> category(const std::string& index);

 private:
  void build();

  std::optional<std::string> plural_forms_;
  std::string locale_;
  bool built_ = false;
  // Per form some sample reaches: a bit per category (by its number) of those samples.
  std::unordered_map<int, std::uint8_t> categories_of_form_;
};

}  // namespace pavix::po_extraction
