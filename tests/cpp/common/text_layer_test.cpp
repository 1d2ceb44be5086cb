// The shared text layer: each class follows a named definition. Expected values are the
// interpreter's own answers (str.isspace(), str.isprintable()) and the Unicode Character
// Database's White_Space list, taken outside this code.
#include <gtest/gtest.h>

#include <string>

#include "pavix/common/errors.hpp"
#include "pavix/text/interpreter_space.hpp"
#include "pavix/text/printable.hpp"
#include "pavix/text/unicode_white_space.hpp"
#include "pavix/text/utf8.hpp"

namespace pavix::text {
namespace {

// Two tables and three plain tests pin down the shared text helpers: character classes, UTF-8
// decoding and encoding, trimming and code point counting, and last the rendering of a quoted
// error message. The class table puts each code point through every predicate at once, so a row
// shows where the definitions differ. The decoding table does the same for one sequence read at
// offset 0, well-formed or broken.
struct CharacterClasses {
  char32_t code_point;
  bool interpreter_space;    // chr(c).isspace()
  bool printable;            // chr(c).isprintable()
  bool unicode_white_space;  // White_Space in PropList.txt
};

class TextLayerClasses : public testing::TestWithParam<CharacterClasses> {};

TEST_P(TextLayerClasses, FollowTheirDefinitions) {
  const CharacterClasses& c = GetParam();
  EXPECT_EQ(is_interpreter_space(c.code_point), c.interpreter_space);
  EXPECT_EQ(is_printable_per_interpreter(c.code_point), c.printable);
  // The ICU-based predicate is held to the same column as the interpreter one, so the two must
  // agree on every listed character.
  EXPECT_EQ(is_printable_per_icu(c.code_point), c.printable);
  EXPECT_EQ(is_unicode_white_space(c.code_point), c.unicode_white_space);
}

INSTANTIATE_TEST_SUITE_P(
    SharedCharacters, TextLayerClasses,
    testing::Values(
        CharacterClasses{0x20, true, true, true},
        CharacterClasses{0x1C, true, false, false},  // information separator
        CharacterClasses{0x85, true, false, true}, CharacterClasses{0xA0, true, false, true},
        CharacterClasses{0xAD, false, false, false},  // soft hyphen, Cf
        CharacterClasses{0xE9, false, true, false}, CharacterClasses{0x180E, false, false, false},
        CharacterClasses{0x200B, false, false, false}, CharacterClasses{0x2028, true, false, true},
        CharacterClasses{0x3000, true, false, true}, CharacterClasses{0xD800, false, false, false},
        CharacterClasses{0x0378, false, false, false},  // unassigned
        CharacterClasses{0x1F600, false, true, false},
        CharacterClasses{0xE0001, false, false, false}));

// For a broken sequence the expected result is the lead byte itself as code_point, length 1 and
// valid false: E2 80 gives 0xE2, so a caller advancing by length moves on one byte.
struct Decoding {
  std::string bytes;
  char32_t code_point;
  size_t length;
  bool valid;
};

class Utf8Decoding : public testing::TestWithParam<Decoding> {};

TEST_P(Utf8Decoding, ReadsOneCodePointOrItsLeadByte) {
  const Decoding& d = GetParam();
  const DecodedCodePoint decoded = decode_utf8(d.bytes, 0);
  EXPECT_EQ(decoded.code_point, d.code_point);
  EXPECT_EQ(decoded.length, d.length);
  EXPECT_EQ(decoded.valid, d.valid);
}

// An encoded surrogate counts as valid here: ED A0 80 decodes to 0xD800 with length 3. F8 starts
// no sequence even with continuation bytes behind it, so it is reported alone.
INSTANTIATE_TEST_SUITE_P(Sequences, Utf8Decoding,
                         testing::Values(Decoding{"a", U'a', 1, true},
                                         Decoding{"\xC3\xA9", 0xE9, 2, true},
                                         Decoding{"\xE2\x80\xA8", 0x2028, 3, true},
                                         Decoding{"\xF0\x9F\x98\x80", 0x1F600, 4, true},
                                         Decoding{"\xED\xA0\x80", 0xD800, 3, true},  // surrogate
                                         Decoding{"\xE2\x80", 0xE2, 1, false},       // cut
                                         Decoding{"\xC3(", 0xC3, 1, false},  // no continuation
                                         Decoding{"\x80", 0x80, 1, false},   // stray continuation
                                         Decoding{"\xF8\x88\x80\x80", 0xF8, 1, false}));

TEST(TextLayer, StripsEachDefinitionOfWhiteSpace) {
  // The code points are U+001C, U+0085, space, a, space, b, U+3000, U+001C. Under White_Space the
  // outer U+001C stops the trimming at both ends at once, so even the U+0085 and U+3000 inside
  // stay.
  const std::string text = "\x1c\xc2\x85 a b\xe3\x80\x80\x1c";
  EXPECT_EQ(strip_interpreter_space(text), "a b");
  EXPECT_EQ(trim_unicode_white_space(text), text);  // U+001C is no White_Space
  EXPECT_EQ(trim_unicode_white_space(std::string("\xc2\x85 a b\xe3\x80\x80")), "a b");
}

TEST(TextLayer, EncodesAndCounts) {
  EXPECT_EQ(encode_utf8(U"a\u00e9\U0001F600"), "a\xC3\xA9\xF0\x9F\x98\x80");
  // Encoding is stricter than decoding: a lone surrogate comes out as U+FFFD, the replacement
  // character.
  EXPECT_EQ(encode_utf8(std::u32string(1, 0xD800)), "\xEF\xBF\xBD");
  EXPECT_EQ(code_point_count("a\xC3\xA9\xF0\x9F\x98\x80"), 3u);
  // Longer texts are counted a word at a time: multi-byte characters across word edges.
  EXPECT_EQ(code_point_count(""), 0u);
  EXPECT_EQ(code_point_count("abcdefghijklmnopq"), 17u);
  // With eight-byte words the é straddles the first edge, at bytes 7 and 8. The count is 7 + 1 + 8
  // + 1 + 1 = 18.
  EXPECT_EQ(code_point_count("abcdefg\xC3\xA9hijklmno\xF0\x9F\x98\x80p"), 18u);
  EXPECT_EQ(
      code_point_count("\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"),
      6u);
  // Characters at the limits of the encoded lengths, U+007F, U+0080, U+07FF, U+FFFF and U+10FFFF,
  // then z. Their continuation bytes include both extremes, 80 and BF, which must not be counted.
  EXPECT_EQ(code_point_count("\x7F\xC2\x80\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBFz"), 6u);
}

TEST(ErrorModel, QuotedMessageRendersTheValueAsReprDoes) {
  // The three fields are the text before, the value and the text after; only the middle one is
  // quoted and escaped.
  const ValueError error(QuotedMessage{"Unknown name ", "it's\n", " here"});
  EXPECT_STREQ(error.what(), "Unknown name \"it's\\n\" here");
  // Must hold before the next line dereferences the optional, which keeps the value unescaped.
  ASSERT_TRUE(error.quoted.has_value());
  EXPECT_EQ(error.quoted->value, "it's\n");
}

}  // namespace
}  // namespace pavix::text
