// Document-level rules of the record reader: every refusal with its exact message, and the
// documents next to them that must be accepted.
#include <gtest/gtest.h>

#include <string>

#include "reader_harness.hpp"
#include "xml/limits.hpp"

namespace pavix::tmx_xliff {
namespace {

using testing_support::read_document;

// A plain unit that is accepted, so in the rows using it the outcome depends on what surrounds it.
// It has to stay above kRuleCases, whose initialisers read it: objects in one source file are
// initialised in the order of their definitions.
const std::string kUnit = "<tu><tuv xml:lang='en'><seg>a</seg></tuv></tu>";

// The text in front of the body is 47 bytes long, and two expected messages in the table depend on
// that. The wrong end tag follows a 4-byte <tu>, so it is reported at 47 + 4 = 51. The ]]> in text
// follows <tu>, the 19-byte tuv tag, <seg> and one letter, so it is at 47 + 4 + 19 + 5 + 1 = 76.
// Changing the version or the header here shifts both numbers.
std::string tmx_with(const std::string& body) {
  return "<tmx version='1.4'><header srclang='en'/><body>" + body + "</body></tmx>";
}

struct RuleCase {
  // Becomes part of the GoogleTest test name, so it must be unique in the table and hold only
  // letters, digits or underscores.
  std::string name;
  std::string document;
  // Compared with the whole message, not searched for as a part of it.
  std::string error;  // empty: accepted
  // Rows that leave this out run with lax markup checks.
  bool strict = false;
};

class DocumentRules : public testing::TestWithParam<RuleCase> {};

// The harness reads until the end of input, so violations behind the last unit, such as text after
// the root, are found as well. A document that is accepted yields an empty error and so goes
// through the same comparison.
TEST_P(DocumentRules, RefuseWithTheirMessage) {
  const RuleCase& c = GetParam();
  ReaderOptions options = testing_support::tmx();
  options.strict_markup = c.strict;
  EXPECT_EQ(read_document(c.document, options).error, c.error);
}

// Several rows are neighbours that differ in one detail. The same control character in a comment
// passes with lax checks and is refused with strict ones, and so does one in an attribute of an
// element the reader does not use; the text between units is checked even in lax mode. Offsets in
// the decoding messages count from the start of the text or CDATA, hence 0, while the "at byte"
// numbers count from the start of the document. The root is compared by its local name, so x:tmxx
// is reported as tmxx.
const RuleCase kRuleCases[] = {
    {"MarkAndDeclaration", "\xEF\xBB\xBF<?xml version='1.0'?>" + tmx_with(kUnit), ""},
    {"DeclarationAfterComment", "<!--c--><?xml version='1.0'?>" + tmx_with(kUnit),
     "XML declaration must be the first token and appear only once"},
    {"DeclarationAfterSpace", "\n<?xml version='1.0'?>" + tmx_with(kUnit),
     "XML declaration must be the first token and appear only once"},
    {"DeclarationTwice", "<?xml version='1.0'?><?xml version='1.0'?>" + tmx_with(kUnit),
     "XML declaration must be the first token and appear only once"},
    {"DeclarationInsideRoot", "<tmx><?xml version='1.0'?></tmx>",
     "XML declaration must be the first token and appear only once"},
    {"SpaceAfterRoot", tmx_with(kUnit) + " \t\r\n", ""},
    {"TextAfterRoot", tmx_with(kUnit) + "x", "XML document contains text outside the root element"},
    {"TextBeforeRoot", "x" + tmx_with(kUnit),
     "XML document contains text outside the root element"},
    {"ElementAfterRoot", tmx_with(kUnit) + "<tmx/>",
     "XML document contains an element after the root element"},
    {"CloseWithoutOpen", "</tmx>", "XML document contains an unexpected closing element"},
    {"CdataOutside", "<![CDATA[x]]>" + tmx_with(kUnit),
     "XML document contains CDATA outside the root element"},
    {"ReferenceOutside", tmx_with(kUnit) + "&amp;",
     "XML document contains an entity reference outside the root element"},
    {"DoctypeTwice", "<!DOCTYPE tmx><!DOCTYPE tmx>" + tmx_with(kUnit),
     "XML doctype must appear before the root element and only once"},
    {"DoctypeInsideRoot", "<tmx><!DOCTYPE tmx></tmx>",
     "XML doctype must appear before the root element and only once"},
    {"NoRoot", "<!-- nothing -->", "XML document does not contain the expected root element"},
    {"Empty", "", "XML document does not contain the expected root element"},
    {"WrongRoot", "<xliff/>", "expected tmx XML root, found xliff"},
    {"WrongRootPrefixed", "<x:tmxx xmlns:x='u'/>", "expected tmx XML root, found tmxx"},
    {"EndsInsideUnit", "<tmx><body><tu><tuv xml:lang='en'><seg>a</seg></tuv>",
     "XML document ended inside a translation unit"},
    {"EndsAfterLastUnit", "<tmx><body>" + kUnit + "</body>",
     "XML document ended before the root element was closed"},
    {"UndecodableText", tmx_with("<tu><tuv xml:lang='en'><seg>\xFF</seg></tuv></tu>"),
     "cannot decode XML text: invalid UTF-8 byte 0xFF at offset 0"},
    {"ForbiddenText", tmx_with("<tu><tuv xml:lang='en'><seg>a\x01</seg></tuv></tu>"),
     "XML text contains character U+0001, which is not permitted in XML 1.0"},
    {"ForbiddenIgnoredText", tmx_with("\x0B" + kUnit),
     "XML text contains character U+000B, which is not permitted in XML 1.0"},
    {"ForbiddenCdata", tmx_with("<tu><tuv xml:lang='en'><seg><![CDATA[\x02]]></seg></tuv></tu>"),
     "XML CDATA contains character U+0002, which is not permitted in XML 1.0"},
    {"UndecodableCdata", tmx_with("<tu><tuv xml:lang='en'><seg><![CDATA[\xC3]]></seg></tuv></tu>"),
     "cannot decode XML CDATA: invalid UTF-8 byte 0xC3 at offset 0"},
    {"CapitalHexReference", tmx_with("<tu><tuv xml:lang='en'><seg>&#X41;</seg></tuv></tu>"),
     "invalid XML character reference: &#X41; holds a character that is not a decimal digit"},
    {"ReferenceToZero", tmx_with("<tu><tuv xml:lang='en'><seg>&#0;</seg></tuv></tu>"),
     "XML character reference contains character U+0000, which is not permitted in XML 1.0"},
    {"ReferenceInAttribute",
     tmx_with("<tu tuid='a&#1;b'><tuv xml:lang='en'><seg>x</seg></tuv></tu>"),
     "XML attribute value contains character U+0001, which is not permitted in XML 1.0"},
    {"UnknownEntity", tmx_with("<tu><tuv xml:lang='en'><seg>&nbsp;</seg></tuv></tu>"),
     "unresolved XML entity reference: &nbsp;"},
    {"CommentControlLax", tmx_with("<!--\x01-->" + kUnit), ""},
    {"CommentControlStrict", tmx_with("<!--\x01-->" + kUnit),
     "XML comment contains character U+0001, which is not permitted in XML 1.0", true},
    {"PiControlStrict", tmx_with("<?p \x01?>" + kUnit),
     "XML processing instruction contains character U+0001, which is not permitted in XML 1.0",
     true},
    {"DoctypeControlStrict", "<!DOCTYPE tmx [\x01]>" + tmx_with(kUnit),
     "XML doctype contains character U+0001, which is not permitted in XML 1.0", true},
    {"UnreadAttributeLax", tmx_with("<x a='\x01'/>" + kUnit), ""},
    {"UnreadAttributeStrict", tmx_with("<x a='\x01'/>" + kUnit),
     "XML attribute value contains character U+0001, which is not permitted in XML 1.0", true},
    {"BadUnitAttribute", tmx_with("<tu tuid='&bad;'/>"),
     "cannot unescape XML attribute value: unresolved entity &bad;"},
    {"MismatchedEndTag", tmx_with("<tu></tuv>"),
     "invalid XML: mismatched end tag: expected </tu>, found </tuv> at byte 51"},
    {"CdataEndInText", tmx_with("<tu><tuv xml:lang='en'><seg>a]]>b</seg></tuv></tu>"),
     "invalid XML: the sequence ']]>' is not permitted in text at byte 76"},
};

// Without this generator the tests would be numbered by index, and a failure would not say which
// rule broke.
INSTANTIATE_TEST_SUITE_P(Documents, DocumentRules, testing::ValuesIn(kRuleCases),
                         [](const testing::TestParamInfo<RuleCase>& info) {
                           return info.param.name;
                         });

// Entities declared in the doctype are treated like unknown ones: a reference to them is an error
// that names the entity, whether its value is inline or external.
TEST(DocumentRulesTest, EntitiesOfADoctypeAreNeverExpandedNorFetched) {
  // The nested declarations would multiply on expansion: lol2 is 8 times lol and lol3 is 8 times
  // lol2, so one reference would stand for 64 copies. The two SYSTEM entities name a local file
  // and a network address.
  const std::string doc =
      "<?xml version='1.0'?>\n<!DOCTYPE tmx [\n"
      "<!ENTITY lol \"lol\">\n<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
      "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n"
      "<!ENTITY xxe SYSTEM \"file:///etc/passwd\">\n"
      "<!ENTITY remote SYSTEM \"http://127.0.0.1:9/x\">\n]>\n";
  // The message names lol3 itself. Had its value been expanded, the reference would have been
  // replaced by text instead of being reported.
  EXPECT_EQ(read_document(doc + tmx_with("<tu><tuv xml:lang='en'><seg>&lol3;</seg></tuv></tu>"),
                          testing_support::tmx())
                .error,
            "unresolved XML entity reference: &lol3;");
  // The external entity fails with the same message as an inline one, and not with an error about
  // opening a file.
  EXPECT_EQ(read_document(doc + tmx_with("<tu><tuv xml:lang='en'><seg>&xxe;</seg></tuv></tu>"),
                          testing_support::tmx())
                .error,
            "unresolved XML entity reference: &xxe;");
  // Declared but unused entities leave the document readable.
  EXPECT_EQ(read_document(doc + tmx_with(kUnit), testing_support::tmx()).error, "");
}

// Covers the decimal and the hexadecimal form, the five predefined entities and the line ending,
// in one segment, so the pieces must also be joined in order.
TEST(DocumentRulesTest, ReferencesBecomeCharacters) {
  const auto result = read_document(
      tmx_with("<tu><tuv xml:lang='en'><seg>&#65;&#x41;&lt;&gt;&amp;&apos;&quot;\r\n</seg></tuv>"
               "</tu>"),
      testing_support::tmx());
  ASSERT_EQ(result.error, "");
  // Both &#65; and &#x41; give A. The \r\n in the input arrives as a single \n, as XML prescribes
  // for line ends, and is not trimmed from the source.
  EXPECT_EQ(result.records.at(0).source, "AA<>&'\"\n");
}

TEST(DocumentRulesTest, TextLimitIsClear) {
  // One byte above the largest text allowed, so the limit has to trigger on the first size that is
  // too big.
  const std::string big(xml::kMaxTextBytes + 1, 'x');
  const auto result = read_document(
      tmx_with("<tu><tuv xml:lang='en'><seg>" + big + "</seg></tuv></tu>"), testing_support::tmx());
  // The number is spelled out, so a change to kMaxTextBytes has to be made here too.
  EXPECT_EQ(result.error, "XML text exceeds the 67108864-byte limit");
}

}  // namespace
}  // namespace pavix::tmx_xliff
