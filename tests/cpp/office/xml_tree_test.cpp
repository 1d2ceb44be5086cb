// The shared view of office XML parts: node positions, paragraph indices and paragraph
// texts, which the reader and the rewriter must count alike.
#include "office/xml_tree.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "office/drawing_content.hpp"
#include "office/office_package.hpp"
#include "office/part_selection.hpp"
#include "office/word_content.hpp"
#include "pavix/common/errors.hpp"

namespace pavix::office {
namespace {

// Spliced into the body's start tag below so that the w prefix is bound; paragraphs are matched by
// namespace, so the binding decides what counts.
const std::string kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

// The numbers after the colon are libxml2 node types: 1 element, 5 entity reference, 7 processing
// instruction, 8 comment. The word "text" lies between r and the comment, yet they hold 0 and 1,
// so text uses up no position.
TEST(OfficeXmlTree, NodePositionsCountCommentsInstructionsAndEntityReferencesButNotText) {
  const XmlTree tree = XmlTree::parse(
      "<!DOCTYPE r [<!ENTITY e \"EXPANDED\">]><r>text<!--c--><?pi x?><a>&e;<b/></a></r>", "p");
  std::vector<std::string> seen;
  // A parent is visited before its children: a gets 3, then &e; gets 4 and b gets 5. Had the walk
  // gone into the entity's replacement, b would have moved on.
  walk_nodes(tree.root(), [&](xmlNode* node, std::int64_t position) {
    seen.push_back(std::to_string(position) + ":" + std::to_string(node->type));
  });
  // r, comment, pi, a, the entity reference (not entered), b.
  EXPECT_EQ(seen, (std::vector<std::string>{"0:1", "1:8", "2:7", "3:1", "4:5", "5:1"}));
}

// The outer paragraph takes index 0 before the one nested in its w:sdt takes 1, so the following
// sibling is 2. The outer text is "Out" alone, because the nested paragraph reports its own text.
// The x:p element has the same local name in another namespace and takes no index.
TEST(OfficeXmlTree, ParagraphIndicesCountNestedParagraphs) {
  const XmlTree tree = XmlTree::parse(
      "<w:body " + kW +
          "><w:p><w:r><w:t>Out</w:t></w:r><w:sdt><w:p><w:r><w:t>In</w:t></w:r></w:p></w:sdt></w:p>"
          "<w:p><w:r><w:t>Next</w:t></w:r></w:p><x:p xmlns:x=\"urn:other\"/></w:body>",
      "word/document.xml");
  std::vector<std::string> texts;
  walk_paragraphs(tree.root(), kWordNs, [&](xmlNode* paragraph, std::int64_t index) {
    texts.push_back(std::to_string(index) + "=" + docx_paragraph_text(paragraph));
  });
  EXPECT_EQ(texts, (std::vector<std::string>{"0=Out", "1=In", "2=Next"}));
}

// The a:br turns into a newline and the a:fld adds nothing, not even a space: "Slide " keeps its
// own trailing blank and is followed directly by the break.
TEST(OfficeXmlTree, DrawingParagraphTextLeavesFieldsOut) {
  const XmlTree tree = XmlTree::parse(
      "<a:p xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:r><a:t>Slide "
      "</a:t></a:r><a:fld id=\"x\"><a:t>4</a:t></a:fld><a:br/><a:r><a:t>end</a:t></a:r></a:p>",
      "ppt/slides/slide1.xml");
  EXPECT_EQ(pptx_paragraph_text(tree.root()), "Slide \nend");
}

TEST(OfficeXmlTree, MalformedXmlIsAPackageErrorNamingThePart) {
  try {
    XmlTree::parse("<a><b></a>", "word/document.xml");
    // Reached when parsing succeeds; FAIL records the failure and returns from the test.
    FAIL();
  } catch (const NamedError& error) {
    EXPECT_EQ(error.name, "OfficePackageError");
    EXPECT_STREQ(error.what(), "Malformed XML in Office part word/document.xml");
  }
}

// An empty result means the name is refused: a leading slash, a backslash, a climb above the root,
// or no name at all. A ".." that stays inside is resolved, so "word/../word/document.xml" is
// accepted.
TEST(OfficePartNames, NormalFormOrUnsafe) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"word/document.xml", "word/document.xml"},
      {"word//document.xml", "word/document.xml"},
      {"./word/document.xml", "word/document.xml"},
      {"word/../word/document.xml", "word/document.xml"},
      {"word/", "word"},
      {"/word/document.xml", ""},
      {"word\\document.xml", ""},
      {"../evil.xml", ""},
      {"..", ""},
      {"", ""},
  };
  for (const auto& [name, normal] : cases) EXPECT_EQ(normalize_part_name(name), normal) << name;
}

TEST(OfficePartNames, RelationshipTargets) {
  // The target is taken relative to the directory of the source part: from ppt/slides, ".." leads
  // to ppt.
  EXPECT_EQ(resolve_relationship_target("ppt/slides/slide1.xml", "../slideLayouts/l1.xml"),
            "ppt/slideLayouts/l1.xml");
  // A leading slash here means the package root, whereas normalize_part_name refuses such a name.
  EXPECT_EQ(resolve_relationship_target("ppt/slides/slide1.xml", "/ppt/x.xml"), "ppt/x.xml");
  EXPECT_EQ(relationship_part("ppt/slides/slide1.xml"), "ppt/slides/_rels/slide1.xml.rels");
  EXPECT_EQ(relationship_part("root.xml"), "_rels/root.xml.rels");
  // The source sits two directories deep, so the third ".." would leave the package; this throws
  // instead of returning an empty name.
  EXPECT_THROW(resolve_relationship_target("ppt/slides/slide1.xml", "../../../out.xml"),
               NamedError);
}

TEST(OfficePartNames, Containers) {
  // A header without a number gets "default" in the place where a numbered part has its number.
  EXPECT_EQ(docx_container("word/header.xml"), "header/default");
  EXPECT_EQ(docx_container("word/footer3.xml"), "footer/3");
  EXPECT_EQ(docx_container("word/footnotes.xml"), "footnotes");
  EXPECT_EQ(pptx_container("ppt/notesSlides/notesSlide7.xml"), "slide/7:notes");
  EXPECT_EQ(pptx_container("ppt/slideLayouts/slideLayout3.xml"), "layout/slideLayout3");
  EXPECT_EQ(pptx_container("docProps/core.xml"), "metadata/core");
  // The number is returned as text, so its leading zeros survive.
  EXPECT_EQ(slide_number("ppt/slides/slide007.xml"), "007");
}

}  // namespace
}  // namespace pavix::office
