/*
 * Checks that plural expressions from gettext headers are parsed and evaluated with exact
 * integers, floor division and a named error for bad syntax. Each header is parsed afresh and then
 * evaluated for one n.
 */
#include <gtest/gtest.h>

#include "messages/gettext_plural.hpp"
#include "pavix/common/errors.hpp"

using namespace pavix::messages;

namespace {

int index_of(const char* header, uint64_t n) {
  PluralForms forms = parse_plural_forms(header, 512);
  return plural_index_64(*forms.root, forms.nplurals, n);
}

}  // namespace

TEST(GettextPlural, OverflowMovesToExactArithmetic) {
  // n * n overflows 64 bits for n = 2^40; the exact result is still compared correctly.
  EXPECT_EQ(index_of("nplurals=2; plural=n * n > 1000000000000000000000 ? 1 : 0;", 1ULL << 40), 1);
  EXPECT_EQ(index_of("nplurals=2; plural=n * n > 1000000000000000000000 ? 1 : 0;", 3), 0);
  // The numerator is -2^63 - 1, just below the signed 64-bit range. Its half is floored to
  // -4611686018427387905, so the sum is 0; truncation would give 1.
  EXPECT_EQ(
      index_of("nplurals=2; plural=(n - 9223372036854775807 - 2) / 2 + 4611686018427387905;", 0),
      0);
  EXPECT_EQ(index_of("nplurals=2; plural=n % 100000000000000000000 == n;", UINT64_MAX), 1);
}

TEST(GettextPlural, FloorDivisionAndRemainder) {
  // -7 / 2 is floored to -4, giving 1. The remainder takes the divisor's sign: -7 % 3 is 2, and 7
  // % -3 is -2.
  EXPECT_EQ(index_of("nplurals=5; plural=-7 / 2 + 5;", 0), 1);
  EXPECT_EQ(index_of("nplurals=5; plural=-7 % 3;", 0), 2);
  EXPECT_EQ(index_of("nplurals=5; plural=7 % -3 + 3;", 0), 1);
  // Dividing -2^63 by -1 gives 2^63, which no signed 64-bit value holds.
  EXPECT_EQ(
      index_of(
          "nplurals=5; plural=-9223372036854775807 - 1 == (-9223372036854775807 - 1) / -1 * -1;",
          0),
      1);
}

TEST(GettextPlural, ErrorsAreTheNamedError) {
  try {
    parse_plural_forms("nplurals=2; plural=n ?;", 512);
    FAIL();
  } catch (const pavix::NamedError& error) {
    EXPECT_EQ(error.module, "pavix.messages.gettext_plural");
    EXPECT_EQ(error.name, "GettextPluralError");
    EXPECT_STREQ(error.what(), "Unexpected end of plural expression");
  }
}
