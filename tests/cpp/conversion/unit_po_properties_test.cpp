// PO properties read from a unit fragment: the property table, notes and their de-duplication,
// the domain-header restype, and the failures with their labels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/unit_po_properties.hpp"
#include "pavix/common/errors.hpp"

namespace pavix::conversion {
namespace {

// Builds small XML fragments as strings, runs them through collect_unit_po_properties and compares
// the fields that come back. Most tests go through this wrapper, which puts the given children
// inside one tu element; the header-mark tests pass whole fragments because they need other unit
// elements. The fragment is a temporary that is gone once the wrapper returns, so the result must
// own its text and not point into the input.
UnitPoProperties read(const std::string& children, const std::string& unit_attributes = "") {
  return collect_unit_po_properties(std::string_view("<pavix-fragment><tu" + unit_attributes + ">" +
                                                     children + "</tu></pavix-fragment>"));
}

// The text goes in unescaped, so a case can pass entity references, CDATA sections or raw bytes
// straight to the parser.
std::string prop(const std::string& type, const std::string& text) {
  return "<prop type=\"" + type + "\">" + text + "</prop>";
}

TEST(UnitPoProperties, SingleValuedFieldsTakeTheLastValue) {
  // A repeated property overwrites the earlier one, so "b" replaces "a". The entry index stays
  // text, which is why "07" keeps its leading zero.
  const UnitPoProperties p =
      read(prop("x-po-msgid", "a") + prop("x-po-msgid", "b") + prop("x-po-msgctxt", "") +
           prop("x-po-msgid-plural", "bs") + prop("x-po-entry-index", "07") +
           prop("x-pavix-unit-id", "id") + prop("x-po-metadata-json", "{}"));
  EXPECT_EQ(p.msgid, "b");
  EXPECT_EQ(p.msgctxt, "");  // present and empty
  EXPECT_EQ(p.msgid_plural, "bs");
  EXPECT_EQ(p.entry_index, "07");
  EXPECT_EQ(p.unit_id, "id");
  EXPECT_EQ(p.metadata_json, "{}");
  EXPECT_TRUE(p.carries_po_fields());
  EXPECT_FALSE(read("<prop type=\"x-other\">v</prop>").carries_po_fields());
}

struct PluralIndexCase {
  std::string text;
  std::optional<std::uint32_t> index;
};

class PluralIndex : public testing::TestWithParam<PluralIndexCase> {};

TEST_P(PluralIndex, IsAnUnsignedDecimal) {
  EXPECT_EQ(read(prop("x-po-plural-index", GetParam().text)).plural_index, GetParam().index);
}

// One leading plus sign is accepted, but a space, an empty text or a lone sign gives no index.
// 4294967295 is the largest 32-bit value; 4294967296 gives no index instead of wrapping to 0.
INSTANTIATE_TEST_SUITE_P(Texts, PluralIndex,
                         testing::Values(PluralIndexCase{"+2", 2}, PluralIndexCase{"0", 0},
                                         PluralIndexCase{" 2", std::nullopt},
                                         PluralIndexCase{"", std::nullopt},
                                         PluralIndexCase{"+", std::nullopt},
                                         PluralIndexCase{"4294967296", std::nullopt},
                                         PluralIndexCase{"4294967295", 4294967295u}));

// Type names match after trimming, lower-casing and turning spaces into hyphens, so "x po msgid"
// is read as x-po-msgid. The name may also come from prop-type or context-type, and a self-closed
// element gives an empty value, not an absent one.
TEST(UnitPoProperties, NamesAreNormalisedAndContextsCountLikeProps) {
  EXPECT_EQ(read(prop(" X-PO-MsgCtxt ", "c")).msgctxt, "c");
  EXPECT_EQ(read("<prop prop-type=\"x po msgid\">m</prop>").msgid, "m");
  EXPECT_EQ(read("<context-group><context context-type=\"x-po-msgctxt\">k</context>"
                 "</context-group>")
                .msgctxt,
            "k");
  EXPECT_EQ(read(prop("x-context", "old")).msgctxt, "old");
  EXPECT_EQ(read("<prop type=\"x-po-msgctxt\"/>").msgctxt, "");
}

TEST(UnitPoProperties, ListProperties) {
  const UnitPoProperties p =
      read(prop("x-po-flags", "c-format, , c-format,fuzzy") +
           prop("x-po-references", "a.c:12, b.c lib:x:3") +
           prop("x-po-previous", "msgid \"x\"\r\nmsgctxt \"y\"\n") +
           prop("x-po-translator-comment", "t") + prop("x-po-trancomment", "t") +
           prop("x-po-autocomment", "e") + prop("x-po-extracted-comment", "e"));
  // The blank item between the commas is dropped, but the repeated flag stays: flags are not
  // de-duplicated, unlike the comments below.
  EXPECT_EQ(p.flags, (std::vector<std::string>{"c-format", "c-format", "fuzzy"}));
  // Commas and white space both separate references, so the text splits into a.c:12, b.c and
  // lib:x:3. A reference without a colon has an empty line part.
  EXPECT_EQ(p.references.size(), 3u);
  EXPECT_EQ(p.references[0], (po_output::PoReference{"a.c", "12"}));
  EXPECT_EQ(p.references[1], (po_output::PoReference{"b.c", ""}));
  // Both CRLF and LF end a line, and the final line break adds no empty entry.
  EXPECT_EQ(p.previous, (std::vector<std::string>{"msgid \"x\"", "msgctxt \"y\""}));
  // Two property names feed the same comment list, so the second "t" is a duplicate and is left
  // out.
  EXPECT_EQ(p.translator_comments, std::vector<std::string>{"t"});
  EXPECT_EQ(p.extracted_comments, std::vector<std::string>{"e"});
}

TEST(UnitPoProperties, NotesAndTheirOrder) {
  // The plain note repeats a translator comment that is already collected, so it is dropped
  // instead of becoming an extracted comment. The from attribute sends "mine" to the translator
  // list and "dev" to the extracted list.
  const UnitPoProperties after = read(prop("x-po-translator-comment", "same") +
                                      "<note>same</note><note from=\"po-translator\">"
                                      "mine</note><note from=\"developer\">dev</note>");
  EXPECT_EQ(after.translator_comments, (std::vector<std::string>{"same", "mine"}));
  EXPECT_EQ(after.extracted_comments, std::vector<std::string>{"dev"});
  // With the note first there is nothing to compare it with yet, so it becomes an extracted
  // comment. The later property still adds its own text, and "same" ends up in both lists.
  const UnitPoProperties before =
      read("<note>same</note>" + prop("x-po-translator-comment", "same"));
  EXPECT_EQ(before.translator_comments, std::vector<std::string>{"same"});
  EXPECT_EQ(before.extracted_comments, std::vector<std::string>{"same"});
}

TEST(UnitPoProperties, NestedMarkupJoinsTheOpenCollection) {
  // A prop inside an open note starts no field of its own: its "b" becomes part of the note's
  // "abc". The msgid comes from the outer prop alone, joined from plain text, a character
  // reference, an entity and a CDATA section.
  const UnitPoProperties p =
      read("<note>a<prop type=\"x-po-msgid\">b</prop>c</note>" + prop("x-po-msgid",
                                                                      "m&#x41;&amp;"
                                                                      "<![CDATA[<i>]]>"));
  EXPECT_EQ(p.extracted_comments, std::vector<std::string>{"abc"});
  EXPECT_EQ(p.msgid, "mA&<i>");
}

bool marks_header(const std::string& fragment) {
  return collect_unit_po_properties(std::string_view(fragment)).gettext_domain_header;
}

// The restype value is compared with its case, so a capital X leaves the unit unmarked.
TEST(UnitPoProperties, TheLastUnitElementDecidesTheHeaderMark) {
  const std::string header = " restype=\"x-gettext-domain-header\"";
  EXPECT_TRUE(marks_header("<pavix-fragment><trans-unit" + header + "/></pavix-fragment>"));
  EXPECT_FALSE(
      marks_header("<pavix-fragment><trans-unit restype=\"X-gettext-domain-header\"/>"
                   "</pavix-fragment>"));
  // A TMX tu carries no restype.
  EXPECT_FALSE(read("", header).gettext_domain_header);
  // In XLIFF 2 the segment after the unit decides.
  EXPECT_FALSE(
      marks_header("<pavix-fragment><unit" + header + "><segment/></unit></pavix-fragment>"));
  // The mark on the segment is enough, even though the unit before it has none.
  EXPECT_TRUE(
      marks_header("<pavix-fragment><unit><segment" + header + "/></unit></pavix-fragment>"));
}

TEST(UnitPoProperties, NoFragmentGivesEmptyProperties) {
  const UnitPoProperties p = collect_unit_po_properties(std::optional<std::string>());
  EXPECT_FALSE(p.msgid);
  EXPECT_FALSE(p.carries_po_fields());
}

struct FailureCase {
  std::string children;
  std::string message_start;
};

class Failures : public testing::TestWithParam<FailureCase> {};

TEST_P(Failures, EndTheRead) {
  try {
    read(GetParam().children);
    FAIL() << "no error";
  } catch (const ValueError& error) {
    // Finding the start text at position 0 makes this a prefix test, so the detail after each
    // label may vary. An exception of another type is not caught here and fails the test.
    EXPECT_EQ(std::string(error.what()).rfind(GetParam().message_start, 0), 0u) << error.what();
  }
}

// U+0001 is refused both as a reference and as a raw byte; the raw literal is split because
// "\x01b" would be read as one hex escape. 0xff and a lone 0xc3 are invalid UTF-8, nbsp is not
// predefined in XML, and D800 is a surrogate, not a character.
INSTANTIATE_TEST_SUITE_P(
    Messages, Failures,
    testing::Values(
        FailureCase{prop("x-po-msgid", "a&#x1;b"),
                    "interchange PO field contains U+0001, which is not permitted in XML 1.0"},
        FailureCase{prop("x-po-msgid",
                         "a\x01"
                         "b"),
                    "interchange PO field contains U+0001"},
        FailureCase{prop("x-po-msgid", "\xff"), "cannot decode interchange text: "},
        FailureCase{"<note><![CDATA[\xc3]]></note>", "cannot decode interchange CDATA: "},
        FailureCase{prop("x-po-msgid", "&nbsp;"), "unresolved XML entity reference: &nbsp;"},
        FailureCase{prop("x-po-msgid", "&#xD800;"), "invalid XML character reference: "},
        FailureCase{"<prop type=\"a&bogus;\">x</prop>", "cannot unescape"},
        FailureCase{"<note>x</prop>", "invalid XML: "}));

// The same reference fails inside a msgid; here it sits in a seg, whose text is not collected, so
// it ends nothing.
TEST(UnitPoProperties, ForbiddenCharacterOutsideACollectionPasses) {
  EXPECT_EQ(read("<seg>&#x1;</seg>" + prop("x-po-msgid", "ok")).msgid, "ok");
}

}  // namespace
}  // namespace pavix::conversion
