// Plural indexes as the PO writer reads them from a unit: the bracketed index at the end of a
// plural unit's id and an explicit "gettext_index" text.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "pavix/common/errors.hpp"
#include "po_output/entry_limits.hpp"

namespace pavix::po_output {
namespace {

// Two ways of reading a plural index are tested from tables of cases. plural_id_suffix takes the
// bracketed number off the end of a unit id and reports an id without one as no result, while
// parse_explicit_gettext_index expects a number and throws ValueError on any other text. Both
// accept 0 to 4294967295 and throw beyond that.
struct SuffixCase {
  std::string id;
  std::optional<std::string> base;
  std::uint32_t index = 0;
};

class PluralIdSuffix : public testing::TestWithParam<SuffixCase> {};

TEST_P(PluralIdSuffix, BaseAndIndexOrNone) {
  const auto suffix = plural_id_suffix(GetParam().id);
  ASSERT_EQ(suffix.has_value(), GetParam().base.has_value());
  // A case without a suffix ends here; past this line both optionals hold a value, as the
  // assertion above made sure.
  if (!suffix) return;
  EXPECT_EQ(suffix->base, *GetParam().base);
  EXPECT_EQ(suffix->index, GetParam().index);
}

// Only the last bracket pair counts, so "a[1][2]" has the base "a[1]". Signs, empty brackets, text
// after the bracket or a line break in the base mean no suffix.
INSTANTIATE_TEST_SUITE_P(
    Ids, PluralIdSuffix,
    testing::Values(SuffixCase{"a[1][2]", "a[1]", 2}, SuffixCase{"x[007]", "x", 7},
                    SuffixCase{"[3]", "", 3}, SuffixCase{"x[4294967295]", "x", 4294967295u},
                    SuffixCase{"a[]", std::nullopt}, SuffixCase{"a[-1]", std::nullopt},
                    SuffixCase{"a[+1]", std::nullopt}, SuffixCase{"a[1] ", std::nullopt},
                    SuffixCase{"a\nb[1]", std::nullopt}, SuffixCase{"plain", std::nullopt}));

TEST(PluralIdSuffix, IndexPastTheGettextRangeIsRefused) {
  try {
    // 2^32 is one past the range: this is an error, not an id without a suffix. The message shows
    // the number without its leading zeros.
    plural_id_suffix("x[0004294967296]");
    FAIL() << "no error";
  } catch (const ValueError& error) {
    EXPECT_STREQ(error.what(), "Gettext plural index must not exceed 4294967295, got 4294967296");
  }
}

struct IndexCase {
  std::string text;
  std::optional<std::uint32_t> index;  // none: refused with `message`
  // Left empty for accepted texts, where it is not compared.
  std::string message;
};

class ExplicitGettextIndex : public testing::TestWithParam<IndexCase> {};

TEST_P(ExplicitGettextIndex, NumberOrMessage) {
  const IndexCase& c = GetParam();
  if (c.index) {
    EXPECT_EQ(parse_explicit_gettext_index(c.text), *c.index);
    // Needed so that an accepted text does not reach the block below, which fails when nothing is
    // thrown.
    return;
  }
  try {
    parse_explicit_gettext_index(c.text);
    FAIL() << "no error for " << c.text;
  } catch (const ValueError& error) {
    EXPECT_EQ(error.what(), c.message);
  }
}

// Outer blanks, a sign and single underscores between digits are accepted, so "+1_0" is 10 and
// "-0" is 0. Text that is no integer is quoted as given; an integer out of range is printed as a
// number, without its leading zeros.
INSTANTIATE_TEST_SUITE_P(
    Texts, ExplicitGettextIndex,
    testing::Values(IndexCase{" 3 ", 3, ""}, IndexCase{"+1_0", 10, ""}, IndexCase{"-0", 0, ""},
                    IndexCase{"4294967295", 4294967295u, ""},
                    IndexCase{"3.0", std::nullopt, "Invalid gettext plural index: '3.0'"},
                    IndexCase{"1__0", std::nullopt, "Invalid gettext plural index: '1__0'"},
                    IndexCase{"_1", std::nullopt, "Invalid gettext plural index: '_1'"},
                    IndexCase{"", std::nullopt, "Invalid gettext plural index: ''"},
                    IndexCase{"-1", std::nullopt,
                              "Gettext plural index must be between 0 and 4294967295, got -1"},
                    IndexCase{
                        "0004294967296", std::nullopt,
                        "Gettext plural index must be between 0 and 4294967295, got 4294967296"}));

}  // namespace
}  // namespace pavix::po_output
