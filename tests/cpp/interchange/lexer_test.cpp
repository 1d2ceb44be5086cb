// Values of a statement line: quoted strings and their escapes, integers, identifiers and
// string arrays, with the exact diagnostic (code, line, column, message) of each failure.
#include <gtest/gtest.h>

#include <string>

#include "harness.hpp"

namespace pavix::interchange {
namespace {

using testing_support::on_line_3;

struct LexCase {
  // Becomes the last part of the test's name through the lambda that closes the table, so it must
  // be unique there and keep to ASCII letters, digits and underscores, as GoogleTest demands.
  const char* name;
  std::string line;      // the whole statement line, on line 3 of the input
  std::string expected;  // the statement rendered with written values, or the diagnostic
};

class Lexing : public testing::TestWithParam<LexCase> {};

// One string comparison serves success and failure alike, because the harness returns the
// diagnostic's text where there is no value. A row that expects a value but meets an error
// therefore shows that error in the failure message.
TEST_P(Lexing, GivesTheValueOrTheExactDiagnostic) {
  EXPECT_EQ(on_line_3(GetParam().line), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Interchange, Lexing,
    testing::Values(
        // Strings and escapes. Rendered values are re-escaped by the writer's rules.
        LexCase{"escaped_e_acute", R"(v = "a\u00e9")", "property v = \"a\xC3\xA9\""},
        LexCase{"surrogate_pair", R"(v = "\uD83D\uDE00")", "property v = \"\xF0\x9F\x98\x80\""},
        LexCase{"every_short_escape", R"(v = "\"\/\\\b\f\n\r\t")",
                R"(property v = "\"/\\\b\f\n\r\t")"},
        LexCase{"upper_and_lower_hex", R"(v = "\u00Ff\u001F")", "property v = \"\xC3\xBF\\u001f\""},
        LexCase{"escaped_nul", R"(v = "\u0000")", R"(property v = "\u0000")"},
        LexCase{"raw_del_and_slash_kept", "v = \"\x7F/\"", "property v = \"\x7F/\""},
        LexCase{"lone_low_surrogate", R"(v = "x\uDE00")",
                "PVX011 at line 3, column 7: lone low surrogate is invalid"},
        LexCase{"lowest_low_surrogate_alone", R"(v = "\uDC00")",
                "PVX011 at line 3, column 6: lone low surrogate is invalid"},
        LexCase{"surrogate_pair_bounds", R"(v = "\uD800\uDC00\uDBFF\uDFFF\uD7FF\uE000")",
                "property v = \"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF\xED\x9F\xBF\xEE\x80\x80\""},
        LexCase{"high_then_high", R"(v = "\uD800\uDBFF")",
                "PVX011 at line 3, column 6: invalid low surrogate"},
        LexCase{"high_then_above_low_range", R"(v = "\uDBFF\uE000")",
                "PVX011 at line 3, column 6: invalid low surrogate"},
        LexCase{"high_surrogate_alone", R"(v = "\uD83D")",
                "PVX011 at line 3, column 6: high surrogate must be followed by a low surrogate"},
        LexCase{"high_surrogate_then_other_escape", R"(v = "\uD83D\n")",
                "PVX011 at line 3, column 6: high surrogate must be followed by a low surrogate"},
        LexCase{"high_surrogate_then_upper_U", R"(v = "\uD83D\UDE00")",
                "PVX011 at line 3, column 6: high surrogate must be followed by a low surrogate"},
        LexCase{"invalid_low_surrogate", R"(v = "\uD83D\u0041")",
                "PVX011 at line 3, column 6: invalid low surrogate"},
        LexCase{"bad_digit_in_low_half", R"(v = "\uD83D\uDE0G")",
                "PVX011 at line 3, column 6: Unicode escape contains a non-hexadecimal digit"},
        LexCase{"short_unicode_escape", R"(v = "\u12)",
                "PVX011 at line 3, column 6: Unicode escape requires four hexadecimal digits"},
        LexCase{"non_hex_digit", R"(v = "\u12G4")",
                "PVX011 at line 3, column 6: Unicode escape contains a non-hexadecimal digit"},
        LexCase{"invalid_escape", R"(v = "\x")",
                "PVX011 at line 3, column 6: invalid JSON escape `\\x`"},
        LexCase{"invalid_escape_names_whole_character", "v = \"\\\xC3\xA9\"",
                "PVX011 at line 3, column 6: invalid JSON escape `\\\xC3\xA9`"},
        LexCase{"escape_at_end_of_line", R"(v = "ab\)",
                "PVX011 at line 3, column 8: unterminated string escape"},
        LexCase{"raw_tab_in_string", "v = \"a\tb\"",
                "PVX011 at line 3, column 7: unescaped control character in string"},
        LexCase{"raw_cr_in_string", "v = \"a\rb\"",
                "PVX011 at line 3, column 7: unescaped control character in string"},
        LexCase{"identifier_cannot_start_with_accent", "v = \xC3\xA9",
                "PVX014 at line 3, column 5: expected identifier"},
        LexCase{"unterminated_string", "name = \"\xC3\xA9t\xC3\xA9",
                "PVX011 at line 3, column 8: unterminated quoted string"},
        // Integers.
        LexCase{"most_negative", "n = -9223372036854775808", "property n = -9223372036854775808"},
        LexCase{"largest", "n = 9223372036854775807", "property n = 9223372036854775807"},
        LexCase{"one_past_largest", "n = 9223372036854775808",
                "PVX012 at line 3, column 5: integer is outside the signed 64-bit range"},
        LexCase{"one_past_most_negative", "n = -9223372036854775809",
                "PVX012 at line 3, column 5: integer is outside the signed 64-bit range"},
        LexCase{"many_digits", "n = 123456789012345678901234567890",
                "PVX012 at line 3, column 5: integer is outside the signed 64-bit range"},
        LexCase{"leading_zeros", "n = 007", "property n = 7"},
        LexCase{"long_zero_run", "n = -00000000000000000000000000001", "property n = -1"},
        LexCase{"negative_zero", "n = -0", "property n = 0"},
        LexCase{"minus_alone", "n = -",
                "PVX012 at line 3, column 5: integer requires decimal digits"},
        LexCase{"minus_letter", "n = -a",
                "PVX012 at line 3, column 5: integer requires decimal digits"},
        LexCase{"plus_sign", "n = +1", "PVX014 at line 3, column 5: expected identifier"},
        LexCase{"digits_then_letters", "n = 12abc",
                "PVX014 at line 3, column 7: unexpected trailing content"},
        LexCase{"decimal_fraction", "n = 1.5",
                "PVX014 at line 3, column 6: unexpected trailing content"},
        // Identifiers as values.
        LexCase{"enum_value", "status = a.b-c_9", "property status = a.b-c_9"},
        LexCase{"enum_stops_at_non_ascii", "status = ab\xC3\xA9",
                "PVX014 at line 3, column 12: unexpected trailing content"},
        // String arrays.
        LexCase{"empty_array", "a = []", "property a = []"},
        LexCase{"empty_array_with_space", "a = [ ]", "property a = []"},
        LexCase{"spaced_array", R"(a = [ "a" , "b" ])", R"(property a = ["a", "b"])"},
        LexCase{"array_keeps_repeats", R"(a = ["x","x"])", R"(property a = ["x", "x"])"},
        LexCase{"trailing_comma", R"(a = ["a",])",
                "PVX017 at line 3, column 10: string arrays may contain only quoted strings"},
        LexCase{"missing_comma", R"(a = ["a" "b"])",
                "PVX014 at line 3, column 10: expected `,` or `]` in string array"},
        LexCase{"number_in_array", "a = [1]",
                "PVX017 at line 3, column 6: string arrays may contain only quoted strings"},
        LexCase{"unclosed_array", R"(a = ["a")",
                "PVX014 at line 3, column 9: expected `,` or `]` in string array"},
        LexCase{"open_bracket_alone", "a = [",
                "PVX017 at line 3, column 6: string arrays may contain only quoted strings"},
        LexCase{"bad_string_in_array", R"(a = ["\q"])",
                "PVX011 at line 3, column 7: invalid JSON escape `\\q`"},
        // Missing values: trailing spaces are not content.
        LexCase{"value_of_spaces",
                "name =   ", "PVX017 at line 3, column 7: missing property value"},
        LexCase{"no_value", "name =", "PVX017 at line 3, column 7: missing property value"}),
    [](const auto& info) { return std::string(info.param.name); });

// Three stops are tried, a control character, an escape and the closing quote, and then a
// counter-check with bytes that must not stop the scan. A slip in stepping from whole words to
// single bytes would show as a wrong column or a changed value.
TEST(Interchange, StringsStopAtTheFirstQuoteEscapeOrControlWhereverItStands) {
  // Long values are scanned several bytes at a time: each stopping byte is placed at every
  // position of the first words, after neighbours of the stopping bytes that are plain.
  const std::string neighbours = "!#[]~ \x7F\xC3\xA9";
  // `at` is the number of plain characters before the stopping byte. Offsets 0 to 19 take it
  // through two full groups of eight bytes and into a third.
  for (std::size_t at = 0; at < 20; ++at) {
    const std::string head(at, 'a');
    // The string's content begins in column 6, after `v = "`, so with three plain characters in
    // front the stopping byte stands in column 9.
    const std::string column = std::to_string(6 + at);
    // The literal is split after \x01 because a hexadecimal escape in C++ takes all hex digits
    // that follow it, and `b` is one.
    EXPECT_EQ(on_line_3("v = \"" + head +
                        "\x01"
                        "bbb\""),
              "PVX011 at line 3, column " + column + ": unescaped control character in string");
    // 0x1F is the highest control value that must be escaped, and here it directly precedes the
    // closing quote. The space, 0x20, is the next value up and is plain.
    EXPECT_EQ(on_line_3("v = \"" + head + "\x1F\""),
              "PVX011 at line 3, column " + column + ": unescaped control character in string");
    // Ten characters follow the escape, so the scan has to resume after it and still find the
    // quote. The writer gives a line feed back as `\n`, which is why input and output look alike.
    EXPECT_EQ(on_line_3("v = \"" + head + "\\nbbbbbbbbbb\""),
              "property v = \"" + head + "\\nbbbbbbbbbb\"");
    // Here the quote itself is the stop. It stands in column 6 + at, a space follows, and the `=`
    // two columns on is the first leftover character. A scan that ran past the quote would not
    // report that column.
    EXPECT_EQ(
        on_line_3("v = \"" + head + "\" = 1"),
        "PVX014 at line 3, column " + std::to_string(6 + at + 2) + ": unexpected trailing content");
    // `!` and `#` lie on either side of the quote's value 0x22, `[` and `]` on either side of the
    // backslash's 0x5C, and the last two bytes have their high bit set. The second `head` varies
    // how far the closing quote is from them.
    EXPECT_EQ(on_line_3("v = \"" + head + neighbours + head + "\""),
              "property v = \"" + head + neighbours + head + "\"");
  }
}

TEST(Interchange, ColumnsCountCharactersNotBytes) {
  // "name = é!": the "!" is byte 9 but column 9, because "é" takes two bytes and one column.
  const std::string text = "name = \xC3\xA9!";
  auto outcome = examine_line(text, 1, 100);
  const auto& line = std::get<LineContext>(outcome);
  // The last argument is a byte index counted from 0. Nine bytes but eight characters precede the
  // `!`, which gives column 9 and offset 109; counting bytes would give column 10.
  const SyntaxDiagnostic at_bang = diagnostic_at(line, DiagnosticKind::syntax, "x", 9);
  EXPECT_EQ(at_bang.span.start, (TextPosition{1, 9, 109}));
  // A diagnostic at a single place has an empty span: its end equals its start.
  EXPECT_EQ(at_bang.span.end, at_bang.span.start);
  EXPECT_EQ(at_bang.span.start_offset, 109u);
  EXPECT_EQ(at_bang.span.end_offset, 109u);
  // Byte 7 is the first byte of the accented letter. Seven one-byte characters precede it, hence
  // column 8.
  EXPECT_EQ(diagnostic_at(line, DiagnosticKind::syntax, "x", 7).span.start.column, 8u);
  EXPECT_EQ(on_line_3("name = \xC3\xA9!"), "PVX014 at line 3, column 8: expected identifier");
  EXPECT_EQ(on_line_3("name = x\xC3\xA9!"),
            "PVX014 at line 3, column 9: unexpected trailing content");
  // The column includes the indentation: two spaces, then the four-byte character in column 3.
  EXPECT_EQ(on_line_3("  \xF0\x9F\x98\x80 = 1"), "PVX014 at line 3, column 3: expected identifier");
  // The string holds a four-byte and a three-byte character in columns 6 and 7, so the backslash
  // is in column 8 although twelve bytes precede it.
  EXPECT_EQ(on_line_3("v = \"\xF0\x9F\x98\x80\xE2\x82\xAC\\z\""),
            "PVX011 at line 3, column 8: invalid JSON escape `\\z`");
}

}  // namespace
}  // namespace pavix::interchange
