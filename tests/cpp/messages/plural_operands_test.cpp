/*
 * Checks the path from a number's text to its plural category. Whole numbers may exceed 64 bits,
 * so they answer through remainders and a saturated value; texts are read into operands, and
 * locale rules then pick a category from these.
 */
#include <gtest/gtest.h>

#include "messages/plural_operands.hpp"
#include "messages/plural_selection.hpp"

using namespace pavix::messages;

TEST(WholeNumber, RemaindersOfNumbersBeyond64Bits) {
  // 10^40 + 21 and 7 x 10^100
  WholeNumber big = WholeNumber::from_digits("10000000000000000000000000000000000000021");
  EXPECT_FALSE(big.fits());
  EXPECT_EQ(big.remainder(100), 21u);
  EXPECT_EQ(big.saturated(), UINT64_MAX);
  WholeNumber shifted = WholeNumber::from_digits("7", 100);
  EXPECT_EQ(shifted.remainder(1000000), 0u);
  EXPECT_EQ(shifted.remainder(9), 7u);  // 10^k = 1 (mod 9)
  // One digit and 100 appended zeros. In the next case the leading zeros are dropped and two are
  // appended: 123 becomes 12300.
  EXPECT_EQ(shifted.digit_count(), 101u);
  EXPECT_EQ(WholeNumber::from_digits("000123", 2).saturated(), 12300u);
}

TEST(ReadPluralNumber, HugeExponentsStayCheap) {
  PluralOperands operands;
  // The exponent itself exceeds 64 bits, so the zeros cannot be written out; the remainder by 10^6
  // is still known to be 0.
  ASSERT_EQ(read_plural_number("1e999999999999999999999", operands), NumberText::valid);
  EXPECT_EQ(operands.n.magnitude.remainder(1000000), 0u);
  EXPECT_FALSE(operands.n.fractional);
  ASSERT_EQ(read_plural_number("-2.5e-999999999999", operands), NumberText::valid);
  EXPECT_TRUE(operands.n.fractional);
  EXPECT_TRUE(operands.e.negative);
}

TEST(ReadPluralNumber, SpecialValues) {
  PluralOperands operands;
  EXPECT_EQ(read_plural_number(" -Infinity ", operands), NumberText::infinity);
  EXPECT_EQ(read_plural_number("sNaN12", operands), NumberText::not_a_number);
  EXPECT_EQ(read_plural_number("1e", operands), NumberText::invalid);
  EXPECT_EQ(read_plural_number("+-1", operands), NumberText::invalid);
}

TEST(Selection, LocaleFallbackStopsAtAnEmptyEntry) {
  EXPECT_TRUE(raw_locale_rules("ja_JP", PluralTable::cardinal).empty());
  EXPECT_EQ(raw_locale_rules("kok_Latn_IN", PluralTable::cardinal).size(), 1u);
  auto rules = locale_rules("ru", PluralTable::cardinal);
  EXPECT_EQ(select_category(*rules, PluralOperands::of_whole(22)), Category::few);
  // 22 ends in 2 and is few, but 11 belongs to the 11 to 14 exception, which is many despite the
  // final 1.
  EXPECT_EQ(select_category(*rules, PluralOperands::of_whole(11)), Category::many);
}
