// Character data rules: the one-pass copy of text, character references, attribute values.
// Expected values follow the XML 1.0 (fifth edition) productions Char, CharRef, AttValue and
// the end-of-line handling of section 2.11.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pavix/common/errors.hpp"
#include "xml/characters.hpp"
#include "xml/namespace_scope.hpp"
#include "xml/tokenizer.hpp"

namespace pavix::xml {
namespace {

struct TextCase {
  std::string raw;
  TextFault::Kind fault;
  std::string copied;   // when sound
  char32_t code_point;  // for a forbidden character
  // Byte offset of the fault within `raw`; not compared when the text is sound.
  std::size_t offset;
};

class CharacterData : public testing::TestWithParam<TextCase> {};

TEST_P(CharacterData, IsCheckedAndCopiedInOnePass) {
  const TextCase& c = GetParam();
  // Text already in the output must survive, and fault offsets must count from the start of the
  // input: "ab]]>" reports 2, not 9.
  std::string out = "prefix:";
  const TextFault fault = append_character_data(out, c.raw, true);
  EXPECT_EQ(fault.kind, c.fault);
  // The variant that only checks must reach the same verdict as the one that copies.
  EXPECT_EQ(check_character_data(c.raw, true).kind, c.fault);
  if (c.fault == TextFault::kNone) {
    EXPECT_EQ(out, "prefix:" + c.copied);
  } else {
    // After a fault only its position is compared; what was appended up to that point is left
    // open.
    EXPECT_EQ(fault.offset, c.offset);
    if (c.fault == TextFault::kForbiddenCharacter) {
      EXPECT_EQ(fault.code_point, c.code_point);
    }
  }
}

// In "\r\r\n" the first CR stands alone and the CR LF pair counts once, which gives two line
// feeds. "]]" and "]>" are allowed, and only the full "]]>" is a fault. Offsets name the first
// byte of the bad sequence: the cut character in "ab\xC5" is reported at 2.
INSTANTIATE_TEST_SUITE_P(
    Text, CharacterData,
    testing::Values(
        TextCase{"plain text", TextFault::kNone, "plain text", 0, 0},
        TextCase{"a\r\nb\rc\n", TextFault::kNone, "a\nb\nc\n", 0, 0},
        TextCase{"\r\r\n", TextFault::kNone, "\n\n", 0, 0},
        TextCase{"tab\there", TextFault::kNone, "tab\there", 0, 0},
        TextCase{"\xC5\xBC\xE2\x82\xAC\xF0\x9F\x98\x80", TextFault::kNone,
                 "\xC5\xBC\xE2\x82\xAC\xF0\x9F\x98\x80", 0, 0},
        TextCase{"] ]> ]]", TextFault::kNone, "] ]> ]]", 0, 0},
        TextCase{"\xEF\xBF\xBD", TextFault::kNone, "\xEF\xBF\xBD", 0, 0},  // U+FFFD
        TextCase{"ab]]>", TextFault::kCdataEnd, "", 0, 2},
        TextCase{"a\x01", TextFault::kForbiddenCharacter, "", 0x01, 1},
        TextCase{"\x7F ok", TextFault::kNone, "\x7F ok", 0, 0},  // DEL is a Char in XML 1.0
        TextCase{"x\xEF\xBF\xBE", TextFault::kForbiddenCharacter, "", 0xFFFE, 1},
        TextCase{"x\xEF\xBF\xBF", TextFault::kForbiddenCharacter, "", 0xFFFF, 1},
        TextCase{"\xED\xA0\x80", TextFault::kInvalidUtf8, "", 0, 0},      // surrogate
        TextCase{"a\xC0\xAF", TextFault::kInvalidUtf8, "", 0, 1},         // overlong
        TextCase{"ab\xC5", TextFault::kInvalidUtf8, "", 0, 2},            // cut
        TextCase{"\xF4\x90\x80\x80", TextFault::kInvalidUtf8, "", 0, 0},  // above U+10FFFF
        TextCase{"\xFF", TextFault::kInvalidUtf8, "", 0, 0}));

// Plain ASCII is passed over several bytes at a time: a byte that needs a closer look is
// found, and reported at its own offset, wherever it falls in a run of plain text.
TEST(CharacterData, SpecialBytesAreFoundAtEveryPositionOfALongRun) {
  struct Special {
    std::string bytes;
    TextFault::Kind fault;
    // Zero in every row, as each fault is reported at the first byte of its special sequence.
    std::size_t fault_shift;  // from the insertion point to the reported offset
    std::string copied;
  };
  // The lone 0xC5 is followed by 'z', which is no continuation byte, so it is invalid in the
  // middle of a text too, not only when cut off at the end.
  const Special specials[] = {
      {"]]>", TextFault::kCdataEnd, 0, ""},
      {">", TextFault::kNone, 0, ">"},
      {"\x01", TextFault::kForbiddenCharacter, 0, ""},
      {"\x1F", TextFault::kForbiddenCharacter, 0, ""},
      {"\r\n", TextFault::kNone, 0, "\n"},
      {"\t", TextFault::kNone, 0, "\t"},
      {"\xC5\xBC", TextFault::kNone, 0, "\xC5\xBC"},
      {"\xC5", TextFault::kInvalidUtf8, 0, ""},
      {"~\x7F", TextFault::kNone, 0, "~\x7F"},
  };
  for (const Special& special : specials) {
    // Positions 0 to 20 place the special bytes at every offset within a step of 8 or 16 bytes and
    // across the borders between steps.
    for (std::size_t at = 0; at <= 20; ++at) {
      const std::string before(at, 'a');
      // The long tail makes sure that plain text follows the special bytes and is copied
      // completely after them.
      const std::string after(19, 'z');
      const std::string raw = before + special.bytes + after;
      std::string out;
      const TextFault fault = append_character_data(out, raw, true);
      // Names the row by its index, found by pointer difference, because the bytes themselves may
      // be unprintable.
      SCOPED_TRACE(testing::Message() << "special #" << (&special - specials) << " at " << at);
      EXPECT_EQ(fault.kind, special.fault);
      EXPECT_EQ(check_character_data(raw, true).kind, special.fault);
      if (special.fault == TextFault::kNone) {
        EXPECT_EQ(out, before + special.copied + after);
      } else {
        EXPECT_EQ(fault.offset, at + special.fault_shift);
      }
    }
  }
}

struct ReferenceCase {
  // The text between '&' and ';'.
  std::string body;
  bool valid;
  char32_t value;
  std::string reason;
};

class CharacterReferences : public testing::TestWithParam<ReferenceCase> {};

TEST_P(CharacterReferences, ParseByTheirRules) {
  std::string reason;
  // The reason is an output argument: it must stay empty on success and explain the refusal
  // otherwise, so it is compared in both cases.
  const std::optional<char32_t> value = parse_character_reference(GetParam().body, reason);
  EXPECT_EQ(value.has_value(), GetParam().valid);
  if (value) {
    EXPECT_EQ(*value, GetParam().value);
  }
  EXPECT_EQ(reason, GetParam().reason);
}

// "#0" parses, because zero is a scalar value; that XML forbids the character is checked later, as
// the "&#0;" attribute case shows. An upper-case X does not start a hexadecimal number, so "#X41"
// fails as a decimal one. 4294967295 still fits in 32 bits and is refused as no scalar value,
// while 4294967296 is refused for its size.
INSTANTIATE_TEST_SUITE_P(
    References, CharacterReferences,
    testing::Values(
        ReferenceCase{"#65", true, 'A', ""}, ReferenceCase{"#x41", true, 'A', ""},
        ReferenceCase{"#x1f600", true, 0x1F600, ""}, ReferenceCase{"#0", true, 0, ""},
        ReferenceCase{"#X41", false, 0, "&#X41; holds a character that is not a decimal digit"},
        ReferenceCase{"#x", false, 0, "&#x; has no digits"},
        ReferenceCase{"#xG", false, 0, "&#xG; holds a character that is not a hexadecimal digit"},
        ReferenceCase{"#-1", false, 0, "&#-1; holds a character that is not a decimal digit"},
        ReferenceCase{"#xD800", false, 0, "&#xD800; is not a Unicode scalar value"},
        ReferenceCase{"#x110000", false, 0, "&#x110000; is not a Unicode scalar value"},
        ReferenceCase{"#4294967295", false, 0, "&#4294967295; is not a Unicode scalar value"},
        ReferenceCase{"#4294967296", false, 0, "&#4294967296; does not fit in 32 bits"}));

struct AttributeCase {
  std::string raw;
  // An empty `error` is what marks a case as valid, so a valid case may also expect an empty
  // value.
  std::string value;  // empty with `error` set
  std::string error;
};

class AttributeValues : public testing::TestWithParam<AttributeCase> {};

TEST_P(AttributeValues, AreUnescapedNormalisedAndChecked) {
  const AttributeCase& c = GetParam();
  if (c.error.empty()) {
    // The second argument names the value being read and turns up in the error messages below.
    EXPECT_EQ(unescape_attribute_value(c.raw, "XML attribute value"), c.value);
  } else {
    try {
      unescape_attribute_value(c.raw, "XML attribute value");
      // Reached only when nothing was thrown. Exceptions of other types pass the handler and fail
      // the test as well.
      FAIL() << c.raw;
    } catch (const ValueError& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
  }
}

// Literal white space becomes spaces, and a CR LF pair becomes one space, not two: "a\tb\nc\r\nd"
// gives "a b c d". Characters that come from references are still checked, so "&#0;" is refused
// although the reference itself parses.
INSTANTIATE_TEST_SUITE_P(
    Attributes, AttributeValues,
    testing::Values(
        AttributeCase{"a&lt;b&gt;c&amp;d&apos;e&quot;", "a<b>c&d'e\"", ""},
        AttributeCase{"&#65;&#x42;", "AB", ""}, AttributeCase{"a\tb\nc\r\nd", "a b c d", ""},
        AttributeCase{"a&#10;b", "a\nb", ""},  // a reference keeps its character
        AttributeCase{"&nbsp;", "",
                      "cannot unescape XML attribute value: unresolved entity &nbsp;"},
        AttributeCase{"&#0;", "",
                      "XML attribute value contains character U+0000, which is not "
                      "permitted in XML 1.0"},
        AttributeCase{"a\x02", "",
                      "XML attribute value contains character U+0002, which is not permitted "
                      "in XML 1.0"},
        AttributeCase{"\xFF", "",
                      "cannot decode XML attribute value: invalid UTF-8 byte 0xFF at offset 0"},
        AttributeCase{"a&amp", "", "cannot unescape XML attribute value: unterminated reference"},
        AttributeCase{"&#xD800;", "",
                      "cannot unescape XML attribute value: &#xD800; is not a Unicode scalar "
                      "value"}));

// One element may bring at most 4096 namespace declarations into scope.
TEST(NamespaceDeclarations, MoreThanTheLimitInScopeAreRefused) {
  std::vector<std::string> names;
  // Makes 4097 names, one more than the limit; the loop below uses all but the last.
  for (int i = 0; i <= 4096; ++i) names.push_back("xmlns:p" + std::to_string(i));
  std::vector<Attribute> attributes;
  for (std::size_t i = 0; i + 1 < names.size(); ++i) attributes.push_back({names[i], "urn:x"});
  NamespaceScope scope;
  // Exactly 4096 declarations are accepted.
  scope.enter(attributes);
  // A nested element without declarations must not reset the count of those already in scope.
  scope.enter({});
  // This element brings a single declaration, "xmlns:p4096". It is refused because the 4096 of the
  // outer element are still in scope, so the limit counts across nested elements.
  attributes.assign(1, Attribute{names.back(), "urn:x"});
  try {
    scope.enter(attributes);
    FAIL() << "the declaration past the limit was taken";
  } catch (const ValueError& e) {
    EXPECT_STREQ(e.what(), "XML document has more than 4096 namespace declarations in scope");
  }
}

TEST(XmlNames, FollowTheNameProduction) {
  // The non-ASCII names are valid UTF-8 letters, at the start as well as inside a name.
  for (const char* name : {"a", "_x", "x:y", "a-b.c1", "\xC3\xA9t\xC3\xA9", "\xE4\xB8\xAD"}) {
    EXPECT_TRUE(is_xml_name(name)) << name;
  }
  // Digits, '-' and '.' may follow the first character but not be it, and the same holds for the
  // middle dot U+00B7 in the last entry. "a\xC3" ends in the middle of a UTF-8 sequence.
  for (const char* name : {"", "1a", "-a", ".a", "a b", "a\xC3", "\xC2\xB7x"}) {
    EXPECT_FALSE(is_xml_name(name)) << name;
  }
}

}  // namespace
}  // namespace pavix::xml
