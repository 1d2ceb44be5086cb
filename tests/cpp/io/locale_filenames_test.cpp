/*
 * Checks how locales become file names. A planner names offered locales one at a time and
 * remembers them, so the order of the offers decides which of two clashing locales is refused;
 * free functions check a single locale, fold names for comparison and limit their length.
 */
#include <gtest/gtest.h>

#include "io/locale_filenames.hpp"

using namespace pavix::io;

namespace {

TEST(LocaleFilenames, PlannerNamesRepeatsAndRefusals) {
  LocaleNamePlanner planner(U"", U".po");
  EXPECT_FALSE(planner.check_affixes());
  LocaleNameStep first = planner.offer(U"de");
  EXPECT_EQ(first.kind, LocaleNameStep::named);
  EXPECT_EQ(first.filename, U"de.po");
  EXPECT_EQ(planner.offer(U"de").kind, LocaleNameStep::repeated);
  // Differs from the name already given only in case, so it is refused, while the exact repeat
  // above is not.
  LocaleNameStep clash = planner.offer(U"DE");
  ASSERT_EQ(clash.kind, LocaleNameStep::failed);
  EXPECT_EQ(clash.failure->reason, LocaleNameReason::collision);
  EXPECT_EQ(clash.failure->filename, U"DE.po");
}

TEST(LocaleFilenames, PortableLocaleRules) {
  EXPECT_EQ(portable_locale(U"e\u0301").text, U"\u00e9");
  EXPECT_EQ(portable_locale(U"N\u00dcL").refused, std::nullopt);
  EXPECT_EQ(portable_locale(U"nul.x").refused, LocaleNameReason::reserved);
  EXPECT_EQ(portable_locale(U"a\u00adb").refused, LocaleNameReason::unsafe);  // format char
  EXPECT_EQ(portable_locale(std::u32string(1, char32_t(0xD800))).refused, LocaleNameReason::unsafe);
  EXPECT_EQ(collision_key(U"STRA\u00dfE"), U"strasse");
  EXPECT_EQ(filename_size_problem(std::u32string(85, U'\u00e9')), std::nullopt);  // 255 in NFD
  EXPECT_EQ(filename_size_problem(std::u32string(86, U'\u00e9')), LocaleNameReason::too_long);
  // Composed, these take 127 * 2 = 254 UTF-8 bytes and would fit; decomposed they take 127 * 3 =
  // 381, and that form is measured.
  EXPECT_EQ(filename_size_problem(std::u32string(127, U'\u00e9')), LocaleNameReason::too_long);
  EXPECT_EQ(filename_size_problem(std::u32string(85, U'a')), std::nullopt);
}

}  // namespace
