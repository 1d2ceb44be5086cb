// The PO literal codec on its own: escaping, and decoding what escaping wrote.
#include <gtest/gtest.h>

#include <string>

#include "pavix/common/errors.hpp"
#include "po/literal.hpp"

namespace pavix::po {
namespace {

// Checks the PO escaper and both decoders against fixed texts and against each other. Each table
// row is escaped, and its expected form is then quoted and decoded back, so one row covers both
// directions. A sweep puts every byte value at every place of a letter-only text, and the last
// tests decode hand-written literals for their value or their error message.
struct EscapeCase {
  std::string text;
  std::string escaped;
};

class PoStringEscaping : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(PoStringEscaping, EscapesTheNineCharactersOnly) {
  EXPECT_EQ(escape_po_string(GetParam().text), GetParam().escaped);
  std::string decoded;
  // The decoder wants the surrounding quotes as part of its input and returns something that tests
  // false on success.
  ASSERT_FALSE(unescape_po_literal("\"" + GetParam().escaped + "\"", decoded));
  EXPECT_EQ(decoded, GetParam().text);
}

// The NUL row passes a length of 5, because building a string from a bare literal would stop at
// the zero byte and test only "nul".
INSTANTIATE_TEST_SUITE_P(
    Cases, PoStringEscaping,
    ::testing::Values(EscapeCase{"", ""}, EscapeCase{"plain é 日本", "plain é 日本"},
                      EscapeCase{"\t\"\x01", "\\t\\\"\x01"},
                      EscapeCase{"\a\b\t\n\v\f\r\"\\", "\\a\\b\\t\\n\\v\\f\\r\\\"\\\\"},
                      EscapeCase{std::string("nul\0x", 5), std::string("nul\0x", 5)},
                      EscapeCase{"\x1b[0m\x7f", "\x1b[0m\x7f"}, EscapeCase{"end\\", "end\\\\"}));

// Text is scanned a word at a time: every byte value, at every place of a text longer than
// two words, is escaped exactly when it is one of the nine, whatever its neighbours.
TEST(PoStringEscapingByWord, EveryByteAtEveryPlaceOfALongText) {
  // None of these 24 letters needs escaping, so a difference in the result can come only from the
  // byte put among them.
  const std::string filler = "abcdefghijklmnopqrstuvwx";
  const auto escaped_form = [](char c) -> std::string {
    switch (c) {
      case '\a':
        return "\\a";
      case '\b':
        return "\\b";
      case '\t':
        return "\\t";
      case '\n':
        return "\\n";
      case '\v':
        return "\\v";
      case '\f':
        return "\\f";
      case '\r':
        return "\\r";
      case '"':
        return "\\\"";
      case '\\':
        return "\\\\";
      default:
        return std::string(1, c);
    }
  };
  for (int value = 0; value < 256; ++value) {
    // Where char is signed, values from 128 turn negative but keep their bits, so the sweep also
    // covers bytes that are not valid UTF-8 alone.
    const char c = static_cast<char>(value);
    for (std::size_t at = 0; at < filler.size(); ++at) {
      std::string text = filler;
      text[at] = c;
      const std::string expected = filler.substr(0, at) + escaped_form(c) + filler.substr(at + 1);
      EXPECT_EQ(escape_po_string(text), expected) << "byte " << value << " at " << at;
    }
  }
}

TEST(PoStringDecoding, ByteAndCharacterEscapes) {
  // Values below 256 are bytes, larger ones characters.
  EXPECT_EQ(decode_po_string_literal("\"\\303\\251\"", "p", 1), "é");
  EXPECT_EQ(decode_po_string_literal("\"\\xc3\\xA9\"", "p", 1), "é");
  EXPECT_THROW(decode_po_string_literal("\"\\xe9\"", "p", 1), ValueError)
      << "E9 is a byte, and alone it is no UTF-8";
  EXPECT_EQ(decode_po_string_literal("\"\\x100\"", "p", 1), "\u0100");
  // Octal 777 is 511, or 0x1FF, which is past 255 and so becomes one character instead of a byte.
  EXPECT_EQ(decode_po_string_literal("\"\\777\"", "p", 1), "\u01FF");
  EXPECT_EQ(decode_po_string_literal("\"\\0\\x0\"", "p", 1), std::string(2, '\0'));
  // Hex escapes take any number of digits, so leading zeros must neither overflow nor end the
  // escape early: the value here is 0x41.
  EXPECT_EQ(decode_po_string_literal("\"\\x0000000000041\"", "p", 1), "A");
  EXPECT_EQ(decode_po_string_literal("\"\\x1F600\"", "p", 1), "\U0001F600");
  EXPECT_EQ(decode_po_string_literal("\"\\é\"", "p", 1), "é") << "a backslash before é drops";
}

TEST(PoStringDecoding, FailureNamesPathAndLine) {
  try {
    // D800 is a surrogate, which no UTF-8 text may encode.
    decode_po_string_literal("\"\\xD800\"", "dir/f.po", 12);
    FAIL() << "no error";
  } catch (const ValueError& error) {
    EXPECT_STREQ(error.what(),
                 "dir/f.po:12: PO escape does not encode a Unicode scalar value: U+D800");
  }
}

}  // namespace
}  // namespace pavix::po
