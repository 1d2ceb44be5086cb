// The numbering shared by the XML readers' inline codes: code ids and positions, pair ids
// per segment, expanded attribute names and the namespace data of an element.
#include "inline_codes/segment_codes.hpp"

#include <gtest/gtest.h>

#include <string>

#include "xml/fragment_tree.hpp"

namespace pavix::inline_codes {
namespace {

TEST(SegmentBuilder, NumbersCodesAndCountsCodePoints) {
  SegmentBuilder builder;
  builder.append_text("a\xF0\x9F\x98\x80");  // two code points, five bytes
  builder.add_code(kCustomOpen);
  builder.append_text("");
  builder.add_code(kCustomClose);
  builder.append_text("\xC3\xA9");
  const SegmentContent content = builder.finish();
  ASSERT_EQ(content.codes.size(), 2u);
  EXPECT_EQ(content.codes[0].id, "c0");
  EXPECT_EQ(content.codes[1].id, "c1");
  EXPECT_EQ(content.codes[0].position, 2u);
  EXPECT_EQ(content.codes[1].position, 2u);
  EXPECT_EQ(content.codes[1].order, 1u);
  ASSERT_EQ(content.parts.size(), 4u);  // the empty run adds no part
  EXPECT_TRUE(content.parts[1].is_code);
  EXPECT_EQ(content.parts[3].value, "\xC3\xA9");
  EXPECT_TRUE(content.structured);
}

TEST(PairIds, KeysAndGeneratedIdsShareOneNumbering) {
  PairIds pairs;
  EXPECT_EQ(pairs.normalize("1"), "p0");
  EXPECT_EQ(pairs.generate(), "p1");
  EXPECT_EQ(pairs.normalize("2"), "p2");
  EXPECT_EQ(pairs.normalize("1"), "p0");
  EXPECT_EQ(pairs.normalize(""), "p3");
  EXPECT_EQ(pairs.generate(), "p4");
}

struct NamespaceCase {
  std::string markup;  // the code is the root's first child
  std::string data;
  std::string attributes;  // "name=value;" in order
};

class CodeMarkup : public testing::TestWithParam<NamespaceCase> {};

TEST_P(CodeMarkup, GivesExpandedNamesAndNamespaceData) {
  const auto tree = xml::FragmentTree::parse(GetParam().markup);
  const auto code = tree.first_child(tree.root());
  EXPECT_EQ(namespace_data(tree, code), GetParam().data);
  std::string attributes;
  for (const auto& [name, value] : expanded_attributes(tree, code)) {
    attributes += name + "=" + value + ";";
  }
  EXPECT_EQ(attributes, GetParam().attributes);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, CodeMarkup,
    testing::Values(
        NamespaceCase{"<s><ph i=\"1\"/></s>", "", "i=1;"},
        NamespaceCase{"<s xmlns=\"urn:d\"><ph/></s>", "", ""},
        NamespaceCase{
            "<s xmlns:b=\"urn:b\" xmlns:a=\"urn:a\"><a:ph b:k=\"v\" xml:lang=\"de\"/></s>",
            "pavix:xml-namespaces\nb=urn:b\na=urn:a",
            "{urn:b}k=v;{http://www.w3.org/XML/1998/namespace}lang=de;"},
        NamespaceCase{"<s xmlns:a=\"urn:a\" xmlns:c=\"urn:a\"><ph c:k=\"v\"/></s>",
                      "pavix:xml-namespaces\na=urn:a", "{urn:a}k=v;"}));

}  // namespace
}  // namespace pavix::inline_codes
