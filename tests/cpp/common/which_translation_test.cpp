// Which entry of a unit speaks for the locale written: the locale however spelt, else, for the
// document's own locale, its one entry of that language at another level of detail (BCP 47's
// subtags left off or added: "sl" and "sl-SI"); siblings ("pt-BR", "pt-PT") never.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "pavix/common/errors.hpp"
#include "pavix/common/which_translation.hpp"
#include "pavix/text/same_locale.hpp"

namespace pavix::translation {
namespace {

struct Lookup {
  std::vector<std::string> entries;  // the unit's entry locales, in order
  std::string locale;                // the locale written
  std::string document;              // the document's target locale ("": none)
  std::size_t index;                 // the entry found, or kNoEntry
  std::size_t candidates;            // the entries of that language at other levels kept
};

class EntryForLocale : public testing::TestWithParam<Lookup> {};

TEST_P(EntryForLocale, FindsTheEntryOfTheLocale) {
  const Lookup& c = GetParam();
  const auto locale_at = [&](std::size_t i) -> std::string_view { return c.entries[i]; };
  const EntryFound found = entry_for_locale(c.entries.size(), locale_at, c.locale, c.document);
  EXPECT_EQ(found.index, c.index);
  EXPECT_EQ(found.ambiguous(), c.candidates > 1);
  if (c.candidates > 1) {
    EXPECT_EQ(found.candidates.size(), c.candidates);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Locales, EntryForLocale,
    testing::Values(Lookup{{"de", "de_DE"}, "de_DE", "", 1, 0},  // as spelled first
                    Lookup{{"fr_fr"}, "fr-FR", "", 0, 0},        // spelled another way
                    Lookup{{"sl-SI"}, "sl", "sl", 0, 1},         // a region of the document's
                    Lookup{{"sl-SI"}, "SL", "sl", 0, 1},         // however the locale is spelt
                    Lookup{{"sl"}, "sl_SI", "sl-si", 0, 1},      // the language of a region's
                    Lookup{{"zh-Hant-TW"}, "zh-Hant", "zh-Hant", 0, 1},
                    Lookup{{"sl-SI"}, "sl", "", kNoEntry, 0},          // no document locale
                    Lookup{{"sl-SI"}, "sl", "de", kNoEntry, 0},        // another document locale
                    Lookup{{"pt-PT"}, "pt-BR", "pt-BR", kNoEntry, 0},  // siblings
                    Lookup{{"slo"}, "sl", "sl", kNoEntry, 0},          // a longer code is no region
                    Lookup{{"sl-SI", "sl-IT"}, "sl", "sl", kNoEntry, 2},
                    Lookup{{"sl-IT", "sl"}, "sl", "sl", 1, 0}));  // the locale itself first

struct NoLocale {
  std::vector<bool> texts;  // whether each entry holds a text
  std::size_t index;
  bool ambiguous;
};

class EntryWithoutLocale : public testing::TestWithParam<NoLocale> {};

TEST_P(EntryWithoutLocale, TakesTheOnlyTranslation) {
  const NoLocale& c = GetParam();
  const EntryFound found =
      entry_without_locale(c.texts.size(), [&](std::size_t i) { return bool(c.texts[i]); });
  EXPECT_EQ(found.index, c.index);
  EXPECT_EQ(found.ambiguous(), c.ambiguous);
}

INSTANTIATE_TEST_SUITE_P(Entries, EntryWithoutLocale,
                         testing::Values(NoLocale{{false}, 0, false},  // the only entry
                                         NoLocale{{}, kNoEntry, false},
                                         NoLocale{{false, true}, 1, false},
                                         NoLocale{{false, false}, kNoEntry, false},
                                         NoLocale{{true, true}, kNoEntry, true}));

TEST(RefuseUnplaced, NamesTheUnitAndItsLocales) {
  const std::vector<std::string> locales{"sl-SI", "sl-IT", "de"};
  const auto locale_at = [&](std::size_t i) -> std::string_view { return locales[i]; };
  EntryFound found;
  found.candidates = {0, 1, 2};
  const std::string_view written = "sl";
  try {
    refuse_unplaced("u1", &written, found, locale_at);
    FAIL() << "not refused";
  } catch (const NamedError& error) {
    EXPECT_EQ(std::string(error.what()),
              "unit \"u1\" holds no translation for \"sl\" but one for each of \"sl-SI\", "
              "\"sl-IT\" and \"de\", that language at other levels of detail: keep one of them, "
              "or write them under their own locales");
  }
  try {
    refuse_unplaced("u1", nullptr, found, locale_at);
    FAIL() << "not refused";
  } catch (const NamedError& error) {
    EXPECT_EQ(std::string(error.what()),
              "unit \"u1\" holds translations for \"sl-SI\", \"sl-IT\" and \"de\" and nothing "
              "says which one to write: name the locale to write, or write one output per locale");
  }
}

}  // namespace
}  // namespace pavix::translation
