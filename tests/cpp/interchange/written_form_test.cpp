// The written form of strings: the writer's escaping, read back by the lexer to the same
// text, and escaped_string_length equal to the written length for table rows and for
// generated texts.
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <utility>

#include "interchange/lexer.hpp"
#include "interchange/written_form.hpp"
#include "pavix/text/utf8.hpp"

namespace pavix::interchange {
namespace {

// Reads `written` back as the value of a property line.
std::string read_back(const std::string& written) {
  // The lexer is given a whole property line, so the literal is wrapped in one: `"a"` becomes `v =
  // "a"`.
  const std::string line_text = "v = " + written;
  auto outcome = examine_line(line_text, 1, 0);
  const auto* line = std::get_if<LineContext>(&outcome);
  // Each failure comes back as a text in angle brackets, so a failed comparison in the callers
  // also shows which stage refused the literal.
  if (line == nullptr) return "<line rejected>";
  StatementCursor cursor(*line);
  // Skips the four bytes of `v = `, which puts the cursor on the opening quote. It must change
  // together with the prefix above.
  cursor.position = 4;
  auto text = parse_quoted_string(cursor);
  if (!text.ok()) return "<" + text.error().message + ">";
  // Text left over after the closing quote means an inner quote was not escaped and ended the
  // string early, so it counts as a failure even though a value was parsed.
  return cursor.at_end() ? text.value() : "<trailing>";
}

struct WrittenCase {
  std::string text;
  std::string written;
};

class WrittenForm : public testing::TestWithParam<WrittenCase> {};

// Three checks on each row: the exact bytes written, the computed length against those bytes, and
// the lexer's reading of them. The exact bytes are needed because a round trip alone would also
// pass if the writer escaped more than it must.
TEST_P(WrittenForm, EscapesOnlyWhatItMustAndReadsBack) {
  std::string written;
  append_quoted_string(written, GetParam().text);
  EXPECT_EQ(written, GetParam().written);
  EXPECT_EQ(escaped_string_length(GetParam().text), written.size());
  EXPECT_EQ(read_back(written), GetParam().text);
}

// The NUL row passes a length of 1, since building a string from a bare literal would stop at the
// NUL and repeat the empty row. DEL, U+0085 and U+2028 are expected unescaped: only the quote, the
// backslash and bytes below 0x20 are escaped.
INSTANTIATE_TEST_SUITE_P(
    Interchange, WrittenForm,
    testing::Values(WrittenCase{"", R"("")"}, WrittenCase{"a\"", R"("a\"")"},  // length 5
                    WrittenCase{"\x01", R"("\u0001")"},                        // length 8
                    WrittenCase{"\x1f", R"("\u001f")"},
                    WrittenCase{std::string("\0", 1), R"("\u0000")"},
                    WrittenCase{"\b\t\n\f\r\\", R"("\b\t\n\f\r\\")"},
                    WrittenCase{"\x0b", R"("\u000b")"}, WrittenCase{"/\x7f", "\"/\x7f\""},
                    WrittenCase{"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
                                "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
                    WrittenCase{"\xC2\x85\xE2\x80\xA8", "\"\xC2\x85\xE2\x80\xA8\""}));

TEST(Interchange, EachEscapeIsFoundWhereverItStandsInALongText) {
  // Long texts are scanned several bytes at a time: every escaped byte, and the plain bytes
  // next to them in value, at every position of the first words.
  const std::string neighbours = "!#[]~ \x7F\xC3\xA9";
  const std::pair<std::string, std::string> escapes[] = {{"\"", "\\\""},
                                                         {"\\", "\\\\"},
                                                         {"\n", "\\n"},
                                                         {"\x1F", "\\u001f"},
                                                         {std::string(1, '\0'), "\\u0000"}};
  // `at` is the byte offset of the escaped byte, so 0 to 19 covers every alignment within an
  // 8-byte or 16-byte step. The tail grows with it, which also varies the total length. With at =
  // 2 and a quote, the text starts `aa"!#` and is written as `"aa\"!#`.
  for (std::size_t at = 0; at < 20; ++at) {
    const std::string head(at, 'a');
    const std::string tail = neighbours + std::string(at, 'b');
    for (const auto& [raw, escaped] : escapes) {
      const std::string text = head + raw + tail;
      std::string written;
      append_quoted_string(written, text);
      EXPECT_EQ(written, "\"" + head + escaped + tail + "\"") << at;
      EXPECT_EQ(escaped_string_length(text), written.size()) << at;
    }
  }
}

TEST(Interchange, WrittenLengthsOfTheExamples) {
  EXPECT_EQ(escaped_string_length("a\""), 5u);
  EXPECT_EQ(escaped_string_length("\x01"), 8u);
}

// Texts of random code points, weighted towards the characters the writer escapes.
std::string random_text(std::mt19937_64& random) {
  // Besides escaped characters, this holds both sides of each change in UTF-8 length (0x7F and
  // 0x80, 0x7FF and 0x800, 0xFFFF and 0x10000) and both neighbours of the surrogate range.
  static const char32_t kSpecial[] = {
      0x00, 0x01, 0x08, 0x09, 0x0A,  0x0B,  0x0C,   0x0D,   0x1F,   0x20,   0x22,    0x2F,
      0x5C, 0x7F, 0x80, 0xFF, 0x7FF, 0x800, 0xD7FF, 0xE000, 0xFFFD, 0xFFFF, 0x10000, 0x10FFFF};
  std::string out;
  // From 0 to 39 code points, so the empty text is generated too.
  const int length = static_cast<int>(random() % 40);
  for (int i = 0; i < length; ++i) {
    char32_t c;
    switch (random() % 4) {
      case 0:
        c = kSpecial[random() % std::size(kSpecial)];
        break;
      case 1:
        c = static_cast<char32_t>(random() % 0x80);
        break;
      case 2:
        c = static_cast<char32_t>(random() % 0x800);
        break;
      default:
        c = static_cast<char32_t>(random() % 0x110000);
    }
    // Surrogates have no valid UTF-8 encoding, and the last case above can draw them, so they are
    // replaced to keep the text well formed.
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
    text::append_utf8(out, c);
  }
  return out;
}

TEST(Interchange, WrittenLengthAndRoundTripHoldForGeneratedTexts) {
  // A fixed seed gives the same texts on each run, so the index printed with a failure is enough
  // to reproduce it.
  std::mt19937_64 random(0x5eed);
  for (int i = 0; i < 20000; ++i) {
    const std::string text = random_text(random);
    std::string written;
    append_quoted_string(written, text);
    ASSERT_EQ(escaped_string_length(text), written.size()) << i;
    ASSERT_EQ(read_back(written), text) << i;
    // The bytes are taken as unsigned because a signed char would make the bytes of multi-byte
    // characters negative, and they would fail the comparison with 0x20.
    for (unsigned char b : written) ASSERT_GE(b, 0x20) << "a control byte was written raw";
  }
}

TEST(Interchange, ValuesAreWrittenInTheirReadableForm) {
  std::string out;
  // The smallest value has no positive counterpart in 64 bits, so it catches a writer that negates
  // the number before printing its digits.
  append_property_value(out,
                        PropertyValue{DecimalInteger{std::numeric_limits<std::int64_t>::min()}});
  out += ' ';
  append_property_value(out, PropertyValue{EnumIdentifier{"draft"}});
  out += ' ';
  // Array elements go through the same escaping as single strings, while the enum identifier above
  // is written without quotes.
  append_property_value(out, PropertyValue{StringArray{{"a", "b\"c"}}});
  out += ' ';
  append_property_value(out, PropertyValue{StringArray{}});
  EXPECT_EQ(out, R"(-9223372036854775808 draft ["a", "b\"c"] [])");
}

}  // namespace
}  // namespace pavix::interchange
