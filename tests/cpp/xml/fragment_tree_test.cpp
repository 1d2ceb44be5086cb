// The fragment tree: the element-tree text model (text before the first child, tail after
// the end tag), decoded references, namespaces in scope, and the refusals of bad input.
#include "xml/fragment_tree.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pavix/common/errors.hpp"

namespace pavix::xml {
namespace {

using NodeIndex = FragmentTree::NodeIndex;

// "name[text|tail]" of every element in document order, an outline a reader can check by eye.
std::string outline(const FragmentTree& tree) {
  std::string out;
  // An explicit stack walks the tree in document order without recursion: a node is written when
  // it is popped, before its children are looked at.
  std::vector<NodeIndex> stack{tree.root()};
  while (!stack.empty()) {
    const NodeIndex node = stack.back();
    stack.pop_back();
    out += std::string(tree.name(node)) + "[" + std::string(tree.text(node)) + "|" +
           std::string(tree.tail(node)) + "]";
    std::vector<NodeIndex> children;
    for (NodeIndex c = tree.first_child(node); c != FragmentTree::kNoNode;
         c = tree.next_sibling(c)) {
      children.push_back(c);
    }
    // Pushed in reverse so that the first child ends up on top and is popped next. Pushed
    // forwards, siblings would come out last to first, and the expected outlines would no longer
    // read in document order.
    stack.insert(stack.end(), children.rbegin(), children.rend());
  }
  return out;
}

struct OutlineCase {
  std::string xml;
  std::string outline;
};

class FragmentOutline : public testing::TestWithParam<OutlineCase> {};

TEST_P(FragmentOutline, FollowsTheElementTreeTextModel) {
  EXPECT_EQ(outline(FragmentTree::parse(GetParam().xml)), GetParam().outline);
}

// In `<seg>a<b>x<c/>y</b>z</seg>`, "y" follows the end of c and so is c's tail, while "z" is b's
// tail; seg itself has only the text "a". Comments and processing instructions make no nodes and
// do not break the text around them. CR LF and a lone CR both come out as one LF, and white space
// outside the root is dropped. The emoji's literal is split before "A" because a C++ hex escape
// takes in every hex digit that follows it.
INSTANTIATE_TEST_SUITE_P(
    Texts, FragmentOutline,
    testing::Values(OutlineCase{"<seg/>", "seg[|]"},
                    OutlineCase{"<seg>a<b>x<c/>y</b>z</seg>", "seg[a|]b[x|z]c[|y]"},
                    OutlineCase{"<a>&lt;&amp;&#x1F600;&#65;&quot;</a>",
                                "a[<&\xF0\x9F\x98\x80"
                                "A\"|]"},
                    OutlineCase{"<a><![CDATA[<b>]]>x</a>", "a[<b>x|]"},
                    OutlineCase{"<a>1\r\n2\r3</a>", "a[1\n2\n3|]"},
                    OutlineCase{"<a>x<!-- note -->y<?pi data?>z</a>", "a[xyz|]"},
                    OutlineCase{"<?xml version=\"1.0\"?>\n<!-- c --><a> </a>\n", "a[ |]"},
                    OutlineCase{"<a><b/>t1<b/>t2</a>", "a[|]b[|t1]b[|t2]"}));

TEST(FragmentTree, AttributesAreDecodedAndNamespacesResolved) {
  // The `\t` is a real tab inside the attribute value and `&#10;` is a character reference.
  // Attribute normalisation turns the literal tab into a space but keeps a referenced line feed,
  // which is why the value below has one of each.
  const FragmentTree tree = FragmentTree::parse(
      "<w xmlns:x=\"urn:x\" xmlns=\"urn:d\"><x:ph i=\"1&amp;2\" x:k=\"v\" xml:lang=\"de\">t</x:ph>"
      "<tu a=\"line&#10;feed\tand tab\"/></w>");
  const NodeIndex ph = tree.first_child(tree.root());
  EXPECT_EQ(tree.name(ph), "x:ph");
  EXPECT_EQ(tree.local_name(ph), "ph");
  EXPECT_EQ(tree.prefix(ph), "x");
  EXPECT_EQ(tree.namespace_name(ph), "urn:x");
  EXPECT_EQ(tree.attribute(ph, "i"), "1&2");
  EXPECT_EQ(tree.attribute(ph, "k"), std::nullopt);  // namespaced: not found without it
  EXPECT_EQ(tree.attribute(ph, "urn:x", "k"), "v");
  // The `xml` prefix is bound to its namespace by the standard, so the document uses it without
  // declaring it.
  EXPECT_EQ(tree.attribute(ph, kXmlNamespace, "lang"), "de");
  ASSERT_EQ(tree.attributes(ph).size(), 3u);  // declarations are not attributes
  const NodeIndex tu = tree.next_sibling(ph);
  EXPECT_EQ(tree.namespace_name(tu), "urn:d");  // the default namespace applies to elements
  EXPECT_EQ(tree.prefix(tu), "");
  EXPECT_EQ(tree.attribute(tu, "a"), "line\nfeed and tab");
  EXPECT_EQ(tree.find_child(tree.root(), "tu"), tu);
  EXPECT_EQ(tree.find_child(tree.root(), "seg"), FragmentTree::kNoNode);
}

TEST(FragmentTree, InnerDeclarationsReplaceOuterOnesInPlace) {
  const FragmentTree tree = FragmentTree::parse(
      "<r xmlns:a=\"urn:1\" xmlns:b=\"urn:2\"><e xmlns:a=\"urn:3\" xmlns:c=\"urn:4\"/><f/></r>");
  // The entries hold a prefix and a name that only `tree.view` turns into text, so they are of use
  // only together with this tree. They are joined in the order given, which makes order part of
  // what is checked.
  auto scope = [&](NodeIndex node) {
    std::string out;
    for (const auto& ns : tree.namespaces_in_scope(node)) {
      out += std::string(tree.view(ns.prefix)) + "=" + std::string(tree.view(ns.name)) + ";";
    }
    return out;
  };
  const NodeIndex e = tree.first_child(tree.root());
  EXPECT_EQ(scope(tree.root()), "a=urn:1;b=urn:2;");
  // The new `a` takes the slot of the outer one instead of being added behind it, so no prefix is
  // listed twice; `c` is new and goes last.
  EXPECT_EQ(scope(e), "a=urn:3;b=urn:2;c=urn:4;");
  EXPECT_EQ(scope(tree.next_sibling(e)), "a=urn:1;b=urn:2;");  // e's scope ended with e
}

struct InnerTextCase {
  std::string xml;
  std::string inner;
};

class FragmentInnerText : public testing::TestWithParam<InnerTextCase> {};

TEST_P(FragmentInnerText, HoldsAllCharacterDataInsideTheElement) {
  const FragmentTree tree = FragmentTree::parse(GetParam().xml);
  // The element under test is the root's first child, not the root, so each case can also show
  // that the text after that child's end tag is left out.
  EXPECT_EQ(tree.inner_text(tree.first_child(tree.root())), GetParam().inner);
}

// In the last case 1, 2 and 3 are texts of a, b and c, and 4, 5 and 6 are tails of c, b and d,
// which still lie inside a. The 7 is a's own tail and stays out.
INSTANTIATE_TEST_SUITE_P(
    Codes, FragmentInnerText,
    testing::Values(InnerTextCase{"<s><bpt>&lt;a title=\"<sub>t</sub>\"&gt;</bpt>tail</s>",
                                  "<a title=\"t\">"},
                    InnerTextCase{"<s><x/>after</s>", ""},
                    InnerTextCase{"<s><a>1<b>2<c>3</c>4</b>5<d/>6</a>7</s>", "123456"}));

struct RefusalCase {
  std::string xml;
  std::string message_part;
};

class FragmentRefusal : public testing::TestWithParam<RefusalCase> {};

// `FAIL` returns from the test when the parse succeeds. An exception of an unrelated type is not
// caught here, and the framework reports it as a failure too.
TEST_P(FragmentRefusal, RaisesAValueErrorNamingTheFault) {
  try {
    FragmentTree::parse(GetParam().xml);
    FAIL() << "accepted " << GetParam().xml;
  } catch (const ValueError& error) {
    EXPECT_NE(std::string(error.what()).find(GetParam().message_part), std::string::npos)
        << error.what();
  }
}

// The bytes C0 AF are an overlong form of "/", which UTF-8 forbids. In the case with two prefixes,
// `p:x` and `q:x` differ as written but both stand for `x` in namespace `u`, so the clash shows
// only after the prefixes are resolved.
INSTANTIATE_TEST_SUITE_P(
    Bad, FragmentRefusal,
    testing::Values(RefusalCase{"", "holds no element"}, RefusalCase{"<a><b></a>", "invalid XML"},
                    RefusalCase{"<a>&nbsp;</a>", "unresolved XML entity reference: &nbsp;"},
                    RefusalCase{"<p:a/>", "prefix 'p' is not declared"},
                    RefusalCase{"<a/><b/>", "content after the root element"},
                    RefusalCase{"x<a/>", "text outside the root element"},
                    RefusalCase{"<!DOCTYPE a><a/>", "document type declaration"},
                    RefusalCase{"<a>\x01</a>", "not permitted in XML 1.0"},
                    RefusalCase{"<a>\xC0\xAF</a>", "cannot decode"},
                    RefusalCase{"<a>]]></a>", "']]>'"},
                    RefusalCase{"<a xmlns:p=\"u\" xmlns:q=\"u\" p:x=\"1\" q:x=\"2\"/>",
                                "same expanded name"},
                    RefusalCase{"<a>", "ended inside an element"},
                    RefusalCase{"</a>", "end tag without a start tag"},
                    RefusalCase{"<a/></a>", "end tag without a start tag"}));

}  // namespace
}  // namespace pavix::xml
