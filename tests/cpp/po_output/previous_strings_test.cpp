// Previous strings read from a unit's stored "#|" text and written back canonically.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "pavix/common/errors.hpp"
#include "po_output/previous_strings.hpp"

namespace pavix::po_output {
namespace {

struct PreviousCase {
  std::string text;
  std::vector<std::string> lines;
};

class PreviousParsing : public testing::TestWithParam<PreviousCase> {};

// Parsing is checked through the writer, so the expected lines are in canonical form: msgctxt,
// msgid, msgid_plural, whatever their order in the text, with each value joined into one literal.
TEST_P(PreviousParsing, KeywordsReplaceContinuationsAppend) {
  EXPECT_EQ(previous_string_lines(parse_previous_strings(GetParam().text)), GetParam().lines);
}

// A literal before the first keyword has nothing to continue and is dropped, and a repeated
// keyword replaces the earlier value: "y" then "z" leaves "z". An empty msgctxt is still written,
// so it differs from an absent one. Escapes are decoded and written afresh: \101 is octal for A,
// \x42 is B, and the unknown \q becomes a plain q.
INSTANTIATE_TEST_SUITE_P(
    Texts, PreviousParsing,
    testing::Values(
        PreviousCase{"", {}},
        PreviousCase{"msgid \"old\"\n\"er\"\nmsgctxt \"c\"", {"msgctxt \"c\"", "msgid \"older\""}},
        PreviousCase{"\"lost\"\nmsgid \"x\"", {"msgid \"x\""}},
        PreviousCase{"  msgid_plural  \"olds\" \r\nmsgid \"a\\tb\"",
                     {"msgid \"a\\tb\"", "msgid_plural \"olds\""}},
        PreviousCase{"msgid\t\"x\"\n# note\n\nmsgid \"y\"\nmsgid \"z\"", {"msgid \"z\""}},
        PreviousCase{"msgid \"a\\101\\x42\\q\"", {"msgid \"aABq\""}},
        PreviousCase{"msgid \"\"\n\"one\\n\"\n\"two\"", {"msgid \"one\\ntwo\""}},
        PreviousCase{"msgctxt \"\"", {"msgctxt \"\""}},
        // A tab after the keyword, as gettext's tools read it.
        PreviousCase{"msgctxt\t\"c\"\n\tmsgid\t\"x\"", {"msgctxt \"c\"", "msgid \"x\""}}));

struct PreviousError {
  std::string text;
  std::string message;
};

class PreviousErrors : public testing::TestWithParam<PreviousError> {};

// The whole message is compared, so the part of the input it quotes is held too. An exception of
// another type is not caught here and fails the test.
TEST_P(PreviousErrors, Messages) {
  try {
    parse_previous_strings(GetParam().text);
    FAIL() << "accepted " << GetParam().text;
  } catch (const ValueError& error) {
    EXPECT_EQ(std::string(error.what()), GetParam().message);
  }
}

// Gives `count` empty lines from count - 1 line feeds, since the last line needs none: 65537 lines
// are 65536 line feeds.
std::string repeated_lines(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += i == 0 ? "" : "\n";
  return text;
}

// In the third case the last quote closes the literal although a backslash precedes it, which
// leaves that backslash with nothing to escape. A doubled backslash before an x is no hexadecimal
// escape, so the fifth case blames only the later \xg. The quoted escape runs up to the next
// backslash, as "\xz?" shows.
INSTANTIATE_TEST_SUITE_P(
    Texts, PreviousErrors,
    testing::Values(
        PreviousError{"msgid foo", "Invalid previous PO string literal: 'foo'"},
        PreviousError{"msgid \"a\"\n\"b", "Invalid previous PO string literal: '\"b'"},
        PreviousError{"msgid \"a\\\"", "Previous PO string ends with an escape prefix"},
        PreviousError{"msgid \"\\x\"", "Invalid previous PO hexadecimal escape: \\x"},
        PreviousError{"msgid \"\\\\x\\xg\"", "Invalid previous PO hexadecimal escape: \\xg"},
        PreviousError{"msgid \"\\xz?\\x41\"", "Invalid previous PO hexadecimal escape: \\xz?"},
        PreviousError{repeated_lines(65537), "PO entry exceeds the 65536-previous-line limit"}));

// Empty lines set no string but count towards the limit all the same; exactly 65536 of them are
// accepted.
TEST(PreviousParsing, LineLimitCountsEveryLine) {
  EXPECT_NO_THROW(parse_previous_strings(repeated_lines(65536)));
}

}  // namespace
}  // namespace pavix::po_output
