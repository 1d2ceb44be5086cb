// The line rules: cutting at line feeds, carriage returns, comment and blank lines,
// indentation, nesting depth, UTF-8 and the line length limit, with exact positions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.hpp"
#include "interchange/line.hpp"

namespace pavix::interchange {
namespace {

// Cuts an input into lines and lists what the reader hands on: line number, depth, content and
// start offset, then either the end or the diagnostic that stopped it. The tables pass their
// inputs through this function with the default limits, and a later test passes its own. The last
// two tests go below the reader, examining a line on its own and measuring the valid UTF-8 prefix
// of a text. Offsets count bytes from the start of the input, and columns count characters from 1.
std::vector<std::string> lines_of(std::string_view input, LineLimits limits = {}) {
  BufferLineSource source(input, limits);
  return testing_support::listed_lines(source);
}

struct LinesCase {
  const char* name;
  std::string input;
  // The listing ends at the first diagnostic, so a row that expects one has no "end" after it, and
  // lines before the fault are still listed.
  std::vector<std::string> expected;
};

class LineRules : public testing::TestWithParam<LinesCase> {};

TEST_P(LineRules, HandOnSignificantLinesOrStopWithTheDiagnostic) {
  EXPECT_EQ(lines_of(GetParam().input), GetParam().expected);
}

const std::string kTab = "\t";

// Offsets show which bytes were consumed: `a = 1` with its carriage return and line feed takes 7
// bytes, so the next line starts at 7 and the one after at 14. Two spaces make one level of depth,
// so 34 spaces give depth 17. Indentation is checked even when nothing follows it: three spaces
// alone, or forty, are an error, while two are a blank line. Comment lines escape the indentation
// rules, tabs included, but not the UTF-8 check.
INSTANTIATE_TEST_SUITE_P(
    Interchange, LineRules,
    testing::Values(
        LinesCase{"comments_at_any_indentation",
                  "  # note\n\t# note\n#\n   # odd\na = 1\n",
                  {"5:0:[a = 1]@28", "end"}},
        LinesCase{"blank_lines", "\n  \n\r\na = 1", {"4:0:[a = 1]@6", "end"}},
        LinesCase{"three_spaces_are_not_blank",
                  "a = 1\n   \n",
                  {"1:0:[a = 1]@0",
                   "PVX004 at line 2, column 4: indentation must use multiples of two spaces @9"}},
        LinesCase{
            "spaces_then_tab",
            "  \t\n",
            {"PVX004 at line 1, column 3: tab characters are not permitted in indentation @2"}},
        LinesCase{
            "tab_before_property",
            "\ta = 1\n",
            {"PVX004 at line 1, column 1: tab characters are not permitted in indentation @0"}},
        LinesCase{"odd_indentation_before_property",
                  "   a = 1\n",
                  {"PVX004 at line 1, column 4: indentation must use multiples of two spaces @3"}},
        LinesCase{"crlf_reads_like_lf",
                  "a = 1\r\n  b {\r\n  }\r\n",
                  {"1:0:[a = 1]@0", "2:1:[b {]@7", "3:1:[}]@14", "end"}},
        LinesCase{"one_cr_removed_of_two", "a = 1\r\r\n", {"1:0:[a = 1\r]@0", "end"}},
        LinesCase{"cr_inside_a_line_stays", "a\rb = 1\n", {"1:0:[a\rb = 1]@0", "end"}},
        LinesCase{"line_of_only_cr_is_blank", "\r\na = 1\n", {"2:0:[a = 1]@2", "end"}},
        LinesCase{"trailing_spaces_removed_not_tabs",
                  "a = 1  \nb = 2\t \n",
                  {"1:0:[a = 1]@0", "2:0:[b = 2\t]@8", "end"}},
        LinesCase{"no_final_line_feed", "a = 1\nb = 2", {"1:0:[a = 1]@0", "2:0:[b = 2]@6", "end"}},
        LinesCase{"depth_16_accepted", std::string(32, ' ') + "a = 1", {"1:16:[a = 1]@0", "end"}},
        LinesCase{
            "depth_17_rejected",
            std::string(34, ' ') + "a = 1",
            {"PVX016 at line 1, column 35: nesting depth 17 exceeds configured limit 16 @34"}},
        LinesCase{
            "forty_spaces_are_a_nesting_error",
            std::string(40, ' '),
            {"PVX016 at line 1, column 41: nesting depth 20 exceeds configured limit 16 @40"}},
        LinesCase{"invalid_byte_after_ab",
                  "a = 1\n\n\n\n\n\nab\xFF\n",
                  {"1:0:[a = 1]@0", "PVX002 at line 7, column 3: input is not valid UTF-8 @13"}},
        LinesCase{"invalid_byte_after_e_acute",
                  "\xC3\xA9\x80",
                  {"PVX002 at line 1, column 2: input is not valid UTF-8 @2"}},
        LinesCase{"invalid_utf8_in_a_comment",
                  "# \xC0\xAF\n",
                  {"PVX002 at line 1, column 3: input is not valid UTF-8 @2"}},
        LinesCase{"encoded_surrogate",
                  "a = \"\xED\xA0\x80\"",
                  {"PVX002 at line 1, column 6: input is not valid UTF-8 @5"}},
        LinesCase{"above_unicode",
                  "\xF4\x90\x80\x80",
                  {"PVX002 at line 1, column 1: input is not valid UTF-8 @0"}},
        LinesCase{"truncated_sequence_at_end",
                  "abcdefghij\xE2\x82",
                  {"PVX002 at line 1, column 11: input is not valid UTF-8 @10"}},
        LinesCase{"four_byte_character_valid",
                  "\xF0\x9F\x98\x80 = 1",
                  {"1:0:[\xF0\x9F\x98\x80 = 1]@0", "end"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct LengthCase {
  const char* name;
  std::string line;  // the line, without its line feed
  std::vector<std::string> expected;
};

class LineLength : public testing::TestWithParam<LengthCase> {};

TEST_P(LineLength, IsLimitedWithTheCarriageReturnCounted) {
  EXPECT_EQ(lines_of("# first\n" + GetParam().line + "\n"), GetParam().expected);
}

// `bytes` is the whole length including the `#`, and must be at least 1: the subtraction is
// unsigned and would wrap at 0.
std::string comment_of(std::size_t bytes) {
  return "#" + std::string(bytes - 1, 'x');
}

// The first byte past the limit has index 1048576, hence column 1048577 and offset 8 + 1048576 =
// 1048584. In the row with the cut character, that character begins one byte earlier, which lowers
// both numbers by one. In the last row the invalid first byte leaves no valid prefix to count, so
// the length error is placed at column 1.
INSTANTIATE_TEST_SUITE_P(
    Interchange, LineLength,
    testing::Values(
        LengthCase{"exactly_the_limit", comment_of(kMaxLineBytes), {"end"}},
        LengthCase{"one_past_the_limit",
                   comment_of(kMaxLineBytes + 1),
                   {"PVX003 at line 2, column 1048577: line exceeds 1048576 bytes @1048584"}},
        LengthCase{"carriage_return_counts",
                   comment_of(kMaxLineBytes) + "\r",
                   {"PVX003 at line 2, column 1048577: line exceeds 1048576 bytes @1048584"}},
        // A two-byte character cut by the limit: reported at its start.
        LengthCase{"limit_cuts_a_character",
                   comment_of(kMaxLineBytes - 1) + "\xC3\xA9",
                   {"PVX003 at line 2, column 1048576: line exceeds 1048576 bytes @1048583"}},
        LengthCase{"length_checked_before_utf8",
                   "\xFF" + comment_of(kMaxLineBytes),
                   {"PVX003 at line 2, column 1: line exceeds 1048576 bytes @8"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Interchange, ReaderLimitsAreTheReadersChoice) {
  // LineLimits takes the line length first and the depth second. The second line starts at byte 8
  // and has four spaces, so the error lies at offset 12, column 5, just after the indentation.
  EXPECT_EQ(lines_of("  a = 1\n    b = 2\n", LineLimits{16, 1}),
            (std::vector<std::string>{
                "1:1:[a = 1]@0",
                "PVX016 at line 2, column 5: nesting depth 2 exceeds configured limit 1 @12"}));
  // With a limit of 8 bytes, the ninth character is the first one over: index 8, column 9.
  EXPECT_EQ(lines_of("abcdefghi\n", LineLimits{8, 16}),
            (std::vector<std::string>{"PVX003 at line 1, column 9: line exceeds 8 bytes @8"}));
}

TEST(Interchange, StatementColumnAndTextCoverTheContent) {
  auto outcome = examine_line("    na\xC3\xAFve = 1  \r", 4, 50);
  const auto& line = std::get<LineContext>(outcome);
  EXPECT_EQ(statement_text(line), "na\xC3\xAFve = 1");
  const TextSpan span = statement_column(line);
  EXPECT_EQ(span.start, (TextPosition{4, 5, 54}));
  // The end is exclusive and leaves out the trailing spaces: 50 + 4 + 10 = 64 in bytes, and 4 + 9
  // characters before it give column 14.
  EXPECT_EQ(span.end, (TextPosition{4, 14, 64}));
  EXPECT_EQ(line.end_offset, 50u + 16u);  // the carriage return is not part of the text
  // The argument is a depth, not a number of spaces: depth 1 means 2 spaces. An empty result means
  // the indentation fits, as with depth 2 below.
  auto wrong = expect_indentation(line, 1);
  // A fatal assertion, because the lines below dereference the result.
  ASSERT_TRUE(wrong);
  EXPECT_EQ(diagnostic_text(*wrong),
            "PVX004 at line 4, column 5: expected 2 spaces of indentation, found 4");
  EXPECT_EQ(wrong->span, span);
  EXPECT_FALSE(expect_indentation(line, 2));
}

TEST(Interchange, PrefixMeasureStopsAtTheFirstInvalidByte) {
  // `bytes` is the length of the valid prefix, here 2 + 2. `column` is the column just after it:
  // three characters, so 4.
  EXPECT_EQ(measure_utf8_prefix("ab\xC3\xA9").bytes, 4u);
  EXPECT_EQ(measure_utf8_prefix("ab\xC3\xA9").column, 4u);
  // A lead byte without its continuation is not counted, so the prefix ends before the character
  // and never inside it.
  EXPECT_EQ(measure_utf8_prefix("ab\xC3").bytes, 2u);
  EXPECT_EQ(measure_utf8_prefix("\xE0\x80\x80").bytes, 0u);      // overlong
  EXPECT_EQ(measure_utf8_prefix("\xF0\x8F\xBF\xBF").bytes, 0u);  // overlong
  EXPECT_EQ(measure_utf8_prefix("\xEF\xBF\xBFz").bytes, 4u);     // U+FFFF is valid
  // The invalid byte lies well inside the text, so the result must be exact to the byte and not
  // rounded to a block of bytes.
  EXPECT_EQ(measure_utf8_prefix(std::string(20, 'a') + "\x80").bytes, 20u);
}

}  // namespace
}  // namespace pavix::interchange
