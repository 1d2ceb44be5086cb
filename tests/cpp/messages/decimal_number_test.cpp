// Reading and printing of decimal numbers: the texts plural rules receive and "#" prints.
#include "messages/decimal_number.hpp"

#include <gtest/gtest.h>

#include "pavix/common/errors.hpp"

#include <optional>
#include <string>

namespace pavix::messages {
namespace {

// One input with its two printed forms. The scientific form keeps the digits and exponent as read,
// so "2.000" stays "2.000"; the plain form writes whole numbers as integers, giving "2", and never
// uses an exponent.
struct Printed {
  std::u32string text;
  std::string scientific;
  std::string plain;
};

class DecimalPrinting : public testing::TestWithParam<Printed> {};

TEST_P(DecimalPrinting, ReadsExactlyAndPrintsBothForms) {
  const auto number = parse_decimal(GetParam().text);
  ASSERT_TRUE(number.has_value());
  EXPECT_EQ(to_scientific_string(*number), GetParam().scientific);
  EXPECT_EQ(format_decimal(*number), GetParam().plain);
}

// "1.2E-3" and "0.0000001" show when the scientific form needs an exponent: the first digit of
// 0.0012 stands at 10^-3, that of the other at 10^-7, beyond the 10^-6 where plain notation ends.
// Signs, outer spaces, underscores and non-ASCII decimal digits are accepted on input.
INSTANTIATE_TEST_SUITE_P(
    Texts, DecimalPrinting,
    testing::Values(Printed{U"1.50", "1.50", "1.50"}, Printed{U"1E+3", "1E+3", "1000"},
                    Printed{U"1e3", "1E+3", "1000"}, Printed{U"2.000", "2.000", "2"},
                    Printed{U"-0", "-0", "0"}, Printed{U"-0.050", "-0.050", "-0.050"},
                    Printed{U"1.2E-3", "0.0012", "0.0012"},
                    Printed{U"0.0000001", "1E-7", "0.0000001"}, Printed{U" +007_5 ", "75", "75"},
                    Printed{U"\u0663.\u0665", "3.5", "3.5"}, Printed{U".5", "0.5", "0.5"},
                    Printed{U"5.", "5", "5"}, Printed{U"-nan012", "-NaN12", "-NaN12"},
                    Printed{U"12E-1", "1.2", "1.2"}));

TEST(DecimalReading, RefusesWhatIsNoNumber) {
  for (const char32_t* text : {U"", U" ", U".", U"1.2.3", U"1e", U"e5", U"1 2", U"abc", U"0x10",
                               U"1e1000000000000000000", U"Infinit", U"NaNx", U"--1"})
    EXPECT_FALSE(parse_decimal(text).has_value());
}

TEST(DecimalPrinting, SpecialValuesCannotPrintAsIntegers) {
  EXPECT_THROW(format_decimal(*parse_decimal(U"-Infinity")), OverflowError);
  EXPECT_THROW(format_decimal(*parse_decimal(U"sNaN")), NamedError);
  EXPECT_THROW(format_decimal(*parse_decimal(U"1E+4300")), ValueError);
  // A 1 and 4299 zeros make 4300 digits, which still prints; one more power of ten is refused
  // above.
  EXPECT_EQ(format_decimal(*parse_decimal(U"1E+4299")).size(), 4300u);
}

// Subtracts two texts that must parse, since the optionals are dereferenced unchecked. An empty
// result means subtract declined the case, shown here as "interpreter".
std::string difference(const char32_t* a, const char32_t* b, DecimalContext context = {}) {
  const auto result = subtract(*parse_decimal(a), *parse_decimal(b), context);
  return result ? to_scientific_string(*result) : "interpreter";
}

TEST(DecimalSubtraction, RoundsToTheContextAndLeavesTheRestToTheInterpreter) {
  EXPECT_EQ(difference(U"3", U"1"), "2");
  // The result takes the smaller exponent of the two operands, here 0, so 1E+3 is written out.
  EXPECT_EQ(difference(U"1E+3", U"0"), "1000");
  EXPECT_EQ(difference(U"-0", U"0"), "-0");
  EXPECT_EQ(difference(U"0", U"0"), "0");
  // The tiny operand vanishes in rounding but still makes the result inexact, so it is padded to
  // the full precision.
  EXPECT_EQ(difference(U"1", U"1E-900000000"), "1.000000000000000000000000000");
  EXPECT_EQ(difference(U"12345", U"0", {.precision = 3}), "1.23E+4");
  EXPECT_EQ(difference(U"12355", U"0", {.precision = 3, .rounding = Rounding::Up}), "1.24E+4");
  // The sum 1000 has four digits; cut to two it is 1.0E+3.
  EXPECT_EQ(difference(U"999", U"-1", {.precision = 2}), "1.0E+3");
  EXPECT_EQ(difference(U"Infinity", U"1"), "interpreter");
  // The sum 10E+999999 has its first digit at 10^1000000, past the exponent range.
  EXPECT_EQ(difference(U"1E+999999", U"-9E+999999"), "interpreter");
  // Cutting 123 to two digits loses the 3, and with the trap set that loss is not rounded away
  // silently.
  EXPECT_EQ(difference(U"123", U"0", {.precision = 2, .trap_inexact = true}), "interpreter");
}

}  // namespace
}  // namespace pavix::messages
