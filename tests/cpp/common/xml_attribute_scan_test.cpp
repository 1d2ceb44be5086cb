// The attribute scan that runs before package parts are parsed: what it counts, what it passes
// over, and that a document cut into pieces anywhere gets the answer of the whole.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "pavix/text/xml_attribute_count.hpp"

namespace pavix::text {
namespace {

constexpr std::size_t kLimit = 2;

struct ScanCase {
  const char* name;
  std::string_view xml;
  bool within;  // no element has more than kLimit attributes
};

class XmlAttributeScanCases : public testing::TestWithParam<ScanCase> {};

TEST_P(XmlAttributeScanCases, WholeDocument) {
  EXPECT_EQ(xml_attributes_within(GetParam().xml, kLimit), GetParam().within);
}

TEST_P(XmlAttributeScanCases, EveryCutGivesTheSameAnswer) {
  const std::string_view xml = GetParam().xml;
  for (std::size_t cut = 0; cut <= xml.size(); ++cut) {
    XmlAttributeScan scan(kLimit);
    const bool first = scan.feed(xml.substr(0, cut));
    const bool second = scan.feed(xml.substr(cut));
    EXPECT_EQ(first && second, GetParam().within) << "cut at " << cut;
  }
  XmlAttributeScan byte_by_byte(kLimit);
  bool within = true;
  for (const char c : xml) within = byte_by_byte.feed(std::string_view(&c, 1)) && within;
  EXPECT_EQ(within, GetParam().within);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, XmlAttributeScanCases,
    testing::Values(
        ScanCase{"AtTheLimit", R"(<a x="1" y='2'/>)", true},
        ScanCase{"OverTheLimit", R"(<r><a x="1" y="2" z="3"/></r>)", false},
        ScanCase{"NamespaceDeclarationsCount", R"(<a xmlns="u" xmlns:p="v" p:z="3"/>)", false},
        ScanCase{"NoSpaceBetween", R"(<a x="1"y="2"z="3">)", false},
        ScanCase{"SpacedEquals", "<a x = \"1\"\ny\t=\t'2' z\r\n=\"3\">", false},
        ScanCase{"QuotedMarkup", R"(<a b="x>y" c='<d/>' e="1">)", false},
        ScanCase{"CountedPerElement", R"(<a x="1" y="2"><b x="1" y="2"/></a>)", true},
        ScanCase{"EndTag", R"(<a></a x="1" y="2" z="3">)", true},
        ScanCase{"Comment", R"(<!-- <a x="1" y="2" z="3"/> -- > --><a/>)", true},
        ScanCase{"ShortComment", R"(<!----><a x="1" y="2" z="3"/>)", false},
        ScanCase{"CData", R"(<a><![CDATA[<a x="1" y="2" z="3"/>]]]></a>)", true},
        ScanCase{"AfterCData", R"(<![CDATA[]]><a x="1" y="2" z="3"/>)", false},
        ScanCase{"Instruction", R"(<?pi <a x="1" y="2" z="3"/> ?><a/>)", true},
        ScanCase{"AfterInstruction", R"(<??><a x="1" y="2" z="3"/>)", false},
        ScanCase{"InternalSubset",
                 R"(<!DOCTYPE d [<!-- ]> --><!ENTITY e "<a x='1' y='2' z='3'>">]><d/>)", true},
        ScanCase{"QuotedSystemId", R"(<!DOCTYPE d SYSTEM "<a x='1' y='2' z='3'>"><d/>)", true},
        ScanCase{"AfterDoctype", R"(<!DOCTYPE d [<!ENTITY e "]>">]><d x="1" y="2" z="3"/>)", false},
        ScanCase{"LookalikeOpening", R"(<!-x [ ] ><![CD ]><a x="1" y="2" z="3"/>)", false},
        // A declaration that began like a comment or a CDATA section is read from its start.
        ScanCase{"BracketInOpening", R"(<![x><a x="1" y="2" z="3"/>]>)", true},
        ScanCase{"QuoteInOpening", R"(<!-'>'<a x="1" y="2" z="3"/>)", true},
        // The parser refuses an unquoted value; the scan leaves the rest to it.
        ScanCase{"UnquotedValue", R"(<a x=1 y="2" z="3" w="4">)", true}),
    [](const testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

TEST(XmlAttributeScan, RefusalStaysOnceSeen) {
  XmlAttributeScan scan(kLimit);
  EXPECT_FALSE(scan.feed(R"(<a x="1" y="2" z="3"/>)"));
  EXPECT_FALSE(scan.feed("<b/>"));
}

TEST(XmlAttributeScan, Message) {
  EXPECT_EQ(too_many_attributes_message("XLSX", "xl/worksheets/sheet1.xml"),
            "XLSX XML part has an element with more than 512 attributes: "
            "xl/worksheets/sheet1.xml");
}

}  // namespace
}  // namespace pavix::text
