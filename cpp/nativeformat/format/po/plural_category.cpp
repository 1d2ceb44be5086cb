/*
 * Finds a plural form's category by cutting the locale to its language, finding that language's
 * row in a constant table and indexing the row with the form number. The row's length doubles as
 * the expected nplurals.
 */
#include "po/plural_category.hpp"

#include <string>
#include <vector>

namespace pavix::po {
namespace {

using C = NativePluralCategory;

struct LanguageRow {
  std::vector<std::string_view> languages;
  std::vector<C> categories;
};

// Position in a row is the msgstr index, so reordering or dropping a category changes results. The
// "he" row repeats Other to keep its count at four.
const LanguageRow kRows[] = {
    {{"ar", "cy"}, {C::Zero, C::One, C::Two, C::Few, C::Many, C::Other}},
    {{"he"}, {C::One, C::Two, C::Other, C::Other}},
    {{"sl"}, {C::One, C::Two, C::Few, C::Other}},
    {{"ga"}, {C::One, C::Two, C::Few, C::Many, C::Other}},
    {{"be", "ru", "uk", "pl"}, {C::One, C::Few, C::Many}},
    {{"cs", "sk", "lt", "ro"}, {C::One, C::Few, C::Other}},
    {{"lv"}, {C::Zero, C::One, C::Other}},
    {{"ca", "es", "fr", "it", "pt"}, {C::One, C::Many, C::Other}},
    {{"ja", "ko", "lo", "my", "th", "vi", "zh"}, {C::Other}},
    {{"af", "bg", "bn", "da", "de", "el", "en", "et", "eu", "fi", "fo", "gl", "gu", "hi",
      "hu", "is", "kn", "mr", "nb", "nl", "nn", "no", "pa", "sv", "sw", "ta", "te", "tr"},
     {C::One, C::Other}},
};

const LanguageRow* find_row(std::string_view language) {
  for (const auto& row : kRows)
    for (std::string_view code : row.languages)
      if (language == code) return &row;
  return nullptr;
}

}  // namespace

std::optional<NativePluralCategory> po_plural_category(std::string_view locale,
                                                       std::optional<std::uint32_t> nplurals,
                                                       std::uint32_t index) {
  const std::string_view cut = locale.substr(0, locale.find_first_of("_-"));
  // "pt_BR" passes as "pt", while "fil" or an empty locale stops here.
  if (cut.size() != 2) return std::nullopt;
  std::string language(cut);
  for (char& c : language)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  const LanguageRow* row = find_row(language);
  if (!row) return std::nullopt;
  const auto& categories = row->categories;
  const std::size_t count = row->categories.size();
  // For "fr" with nplurals 2 against the row's three, form 0 gives One and form 1 none. An unknown
  // nplurals skips this test.
  if (nplurals && *nplurals != count) {
    if (index == 0) return categories[0];
    return std::nullopt;
  }
  if (index < count) return categories[index];
  return std::nullopt;
}

}  // namespace pavix::po
