// Units of catalogues held in memory: the id registry's bounds and the plural category table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messages/gettext_plural.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/io/byte_source.hpp"
#include "po_extraction/catalogue_units.hpp"
#include "po_extraction/plural_categories.hpp"
#include "po_extraction/unit_id_index.hpp"

namespace pavix::po_extraction {
namespace {

// These tests run three parts of catalogue reading on data held in memory. UnitIdIndex turns
// repeated ids into distinct ones and spills once its ids pass a count or byte bound;
// PluralCategoryTable maps a form index to the plural category that a rule and a locale give it;
// CatalogueUnits yields the units of a PO text entry by entry. Bounds are constructor arguments,
// so two ids or four bytes are enough to reach them.
TEST(UnitIdIndex, SpillsAtTheCountAndKeepsCounters) {
  UnitIdIndex index(2, 100);
  EXPECT_EQ(index.unique("a"), "a");
  EXPECT_EQ(index.unique("a"), "a#2");
  EXPECT_FALSE(index.spilled()) << "two ids fit";
  EXPECT_EQ(index.unique("a"), "a#3");
  ASSERT_TRUE(index.spilled());
  // The second "a" was already given out as "a#2", so this input is a repeat in its own right and
  // gets a suffix of its own.
  EXPECT_EQ(index.unique("a#2"), "a#2#2");
  // The count for "a" goes on from "a#3" across the spill.
  EXPECT_EQ(index.unique("a"), "a#4");
  index.close();
  EXPECT_FALSE(index.spilled());
}

TEST(UnitIdIndex, SpillsAtTheByteBound) {
  // A bound of 100 ids is out of reach here, so only the bytes decide: 2 + 2 = 4 fits, and "e"
  // makes 5.
  UnitIdIndex index(100, 4);
  index.unique("ab");
  index.unique("cd");
  EXPECT_FALSE(index.spilled()) << "exactly four bytes stay in memory";
  index.unique("e");
  EXPECT_TRUE(index.spilled());
}

std::vector<std::optional<messages::Category>> categories(const char* rule, const char* locale,
                                                          int forms) {
  PluralCategoryTable table(std::string(rule), locale);
  std::vector<std::optional<messages::Category>> out;
  // Indexes go in as decimal text, and forms may be larger than nplurals to ask for a form the
  // rule lacks.
  for (int n = 0; n < forms; ++n) out.push_back(table.category(std::to_string(n)));
  return out;
}

TEST(PluralCategoryTable, OneCategoryPerFormOrNone) {
  using C = messages::Category;
  EXPECT_EQ(categories("nplurals=2; plural=(n != 1);", "en", 3),
            (std::vector<std::optional<C>>{C::one, C::other, std::nullopt}));
  // French sends 1000000 ("many") and 2 ("other") to the same form.
  EXPECT_EQ(categories("nplurals=2; plural=(n > 1);", "fr", 2),
            (std::vector<std::optional<C>>{C::one, std::nullopt}));
  EXPECT_EQ(categories("nplurals=2; plural=(n != 1);", "", 1),
            (std::vector<std::optional<C>>{std::nullopt}));
  PluralCategoryTable table(std::string("nplurals=2; plural=(n != 1);"), "en");
  // Twenty digits do not fit 64 bits; the answer is no category, not a conversion error.
  EXPECT_EQ(table.category("99999999999999999999"), std::nullopt);
}

TEST(PluralCategoryTable, RuleFailuresComeWithEveryRequest) {
  // With nplurals=1 the one valid form is 0, but plural=n gives form 1 for n = 1.
  PluralCategoryTable table(std::string("nplurals=1; plural=n;"), "en");
  // The second request must fail like the first, not find an empty table left behind by the
  // failure.
  for (int request = 0; request < 2; ++request) {
    try {
      table.category("0");
      FAIL();
    } catch (const NamedError& error) {
      EXPECT_EQ(error.name, "GettextPluralError");
    }
  }
}

TEST(CatalogueUnits, EntryGivesAllItsUnitsInIndexOrder) {
  const std::string text =
      "msgid \"x\"\nmsgid_plural \"xs\"\nmsgstr[10] \"ten\"\nmsgstr[2] \"two\"\nmsgstr[0] \"\"\n";
  CatalogueUnits units(io::memory_source(text), "mem.po", ReadingMode::gettext, "", std::nullopt);
  std::vector<PoUnit> out;
  // The 1 does not split an entry: all three forms arrive together.
  EXPECT_TRUE(units.read(out, 1)) << "the whole entry in one call";
  ASSERT_EQ(out.size(), 3u);
  std::vector<PoUnit> rest;
  EXPECT_FALSE(units.read(rest, 1)) << "then the end";
  EXPECT_TRUE(rest.empty());
  EXPECT_EQ(out[0].id, "x");
  // Order is by number; as text, "10" would come before "2". Index 0 keeps the bare msgid as its
  // id.
  EXPECT_EQ(out[1].id, "x[2]");
  EXPECT_EQ(out[2].id, "x[10]");
  EXPECT_EQ(out[2].target, "ten");
}

}  // namespace
}  // namespace pavix::po_extraction
