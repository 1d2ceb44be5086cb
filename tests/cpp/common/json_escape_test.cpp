// The one JSON escape decoder: what each escape stands for, where the text goes on, and
// where a fault is found, under both rules for surrogates. Code points as RFC 8259 and
// UTF-16 define them.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "pavix/text/json_escape.hpp"

namespace pavix::text {
namespace {

using enum JsonEscapeFault;

// A table of escapes drives one parameterized test of decode_json_escape, and a separate test
// repeats a surrogate pair on char32_t text. Each row gives the text, the surrogate rule and the
// expected outcome, which is either a value with the index to go on from or a fault with its
// position. The strict rows come first; the lenient ones repeat some of the same texts to show
// where the two rules part.
struct EscapeCase {
  // Becomes the suffix of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  std::string_view text;  // the content of a string; the escape's letter is at index 1
  Surrogates rule;
  // Compared only when fault is none; the fault rows fill this and next with 0.
  char32_t value;
  std::size_t next;
  JsonEscapeFault fault;
  std::size_t fault_at;
};

constexpr Surrogates kStrict = Surrogates::must_pair;
constexpr Surrogates kLenient = Surrogates::may_stand_alone;

class JsonEscapeTable : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(JsonEscapeTable, DecodesOneEscape) {
  const EscapeCase& c = GetParam();
  // The index passed is that of the letter after the backslash, not of the backslash itself.
  const JsonEscape escape = decode_json_escape(c.text, 1, c.rule);
  EXPECT_EQ(escape.fault, c.fault);
  if (c.fault == none) {
    EXPECT_EQ(escape.value, c.value);
    EXPECT_EQ(escape.next, c.next);
  } else {
    EXPECT_EQ(escape.fault_at, c.fault_at);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Escapes, JsonEscapeTable,
    ::testing::Values(
        EscapeCase{"quote", R"(\")", kStrict, U'"', 2, none, 0},
        EscapeCase{"solidus", R"(\/)", kStrict, U'/', 2, none, 0},
        EscapeCase{"reverse_solidus", R"(\\)", kStrict, U'\\', 2, none, 0},
        EscapeCase{"backspace", R"(\b)", kStrict, 0x08, 2, none, 0},
        EscapeCase{"form_feed", R"(\f)", kStrict, 0x0C, 2, none, 0},
        EscapeCase{"line_feed", R"(\n)", kStrict, 0x0A, 2, none, 0},
        EscapeCase{"carriage_return", R"(\r)", kStrict, 0x0D, 2, none, 0},
        EscapeCase{"tab", R"(\t)", kStrict, 0x09, 2, none, 0},
        EscapeCase{"mixed_case_hex", R"(\u00Ffx)", kStrict, 0xFF, 6, none, 0},
        EscapeCase{"pair", R"(\uD83D\uDE00x)", kStrict, 0x1F600, 12, none, 0},
        EscapeCase{"pair_lower_bound", R"(\uD800\uDC00)", kStrict, 0x10000, 12, none, 0},
        EscapeCase{"pair_upper_bound", R"(\uDBFF\uDFFF)", kStrict, 0x10FFFF, 12, none, 0},
        EscapeCase{"below_surrogates", R"(\uD7FF)", kStrict, 0xD7FF, 6, none, 0},
        EscapeCase{"above_surrogates", R"(\uE000)", kStrict, 0xE000, 6, none, 0},
        EscapeCase{"backslash_last", R"(\)", kStrict, 0, 0, unterminated, 1},
        EscapeCase{"unknown_letter", R"(\x)", kStrict, 0, 0, unknown, 1},
        EscapeCase{"upper_u", R"(\U0041)", kStrict, 0, 0, unknown, 1},
        EscapeCase{"three_digits_left", R"(\u123)", kStrict, 0, 0, short_hex, 5},
        EscapeCase{"short_with_bad_digit", R"(\u1G)", kStrict, 0, 0, short_hex, 3},
        EscapeCase{"bad_digit", R"(\u12G4)", kStrict, 0, 0, bad_hex, 4},
        EscapeCase{"lone_low", R"(\uDC00)", kStrict, 0, 0, lone_low, 6},
        EscapeCase{"high_at_end", R"(\uD800)", kStrict, 0, 0, high_not_followed, 6},
        EscapeCase{"high_then_other_escape", R"(\uD800\n)", kStrict, 0, 0, high_not_followed, 6},
        EscapeCase{"high_then_high", R"(\uD800\uD800)", kStrict, 0, 0, invalid_low, 12},
        EscapeCase{"high_then_letter", R"(\uD800\u0041)", kStrict, 0, 0, invalid_low, 12},
        EscapeCase{"high_then_short", R"(\uD800\u00)", kStrict, 0, 0, short_hex, 10},
        EscapeCase{"high_then_bad_digit", R"(\uD800\u0x41)", kStrict, 0, 0, bad_hex, 9},
        // May stand alone: an unpaired surrogate is itself, and what follows a high one is
        // left for the next escape.
        EscapeCase{"lenient_pair", R"(\uD83D\uDE00)", kLenient, 0x1F600, 12, none, 0},
        EscapeCase{"lenient_lone_low", R"(\uDC00x)", kLenient, 0xDC00, 6, none, 0},
        EscapeCase{"lenient_high_at_end", R"(\uD800)", kLenient, 0xD800, 6, none, 0},
        EscapeCase{"lenient_high_then_letter", R"(\uD800\u0041)", kLenient, 0xD800, 6, none, 0},
        EscapeCase{"lenient_high_then_bad", R"(\uD800\u00)", kLenient, 0xD800, 6, none, 0},
        EscapeCase{"lenient_bad_digit", R"(\u12G4)", kLenient, 0, 0, bad_hex, 4},
        EscapeCase{"lenient_unknown", R"(\x)", kLenient, 0, 0, unknown, 1}),
    [](const ::testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.name); });

TEST(JsonEscape, ReadsWideText) {
  // The doubled backslashes spell the escapes out as 12 characters, so a fully consumed pair must
  // leave next at text.size().
  const std::u32string_view text = U"\\uD83D\\uDE00";
  const JsonEscape escape = decode_json_escape(text, 1, Surrogates::must_pair);
  EXPECT_EQ(escape.fault, none);
  EXPECT_EQ(escape.value, char32_t{0x1F600});
  EXPECT_EQ(escape.next, text.size());
}

}  // namespace
}  // namespace pavix::text
