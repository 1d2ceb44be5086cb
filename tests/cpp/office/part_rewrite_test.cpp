// The rewriter's own check of a translation's codes, met before any paragraph changes: each
// field and each end of a link stands once, and a link closes after it opens, around no other
// link. The projection of a document refuses most such translations before they come here,
// so these cases hand the spool their code places directly.
#include "office/part_rewrite.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"

namespace pavix::office {
namespace {

const std::string kWordPart = "word/document.xml";
const std::string kSlidePart = "ppt/slides/slide1.xml";

// Page <PAGE> of the <rId4: guide> and the <#end: end>: codes c0 (the field), c1 and c2 (the
// first link), c3 and c4 (the second).
const std::string kWordDocument =
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><w:body><w:p>"
    "<w:r><w:t xml:space=\"preserve\">Page </w:t></w:r>"
    "<w:fldSimple w:instr=\" PAGE \"><w:r><w:t>4</w:t></w:r></w:fldSimple>"
    "<w:r><w:t xml:space=\"preserve\"> of the </w:t></w:r>"
    "<w:hyperlink r:id=\"rId4\"><w:r><w:t>guide</w:t></w:r></w:hyperlink>"
    "<w:r><w:t xml:space=\"preserve\"> and the </w:t></w:r>"
    "<w:hyperlink w:anchor=\"end\"><w:r><w:t>end</w:t></w:r></w:hyperlink>"
    "</w:p></w:body></w:document>";

// Read the <rId2: report> on slide <slidenum>: codes c0 and c1 (the link), c2 (the field).
const std::string kSlide =
    "<p:sld xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><p:cSld>"
    "<p:spTree><p:sp><p:txBody><a:p><a:r><a:t>Read the </a:t></a:r>"
    "<a:r><a:rPr><a:hlinkClick r:id=\"rId2\"/></a:rPr><a:t>report</a:t></a:r>"
    "<a:r><a:t> on slide </a:t></a:r><a:fld id=\"{1}\" type=\"slidenum\"><a:t>3</a:t></a:fld>"
    "</a:p></p:txBody></p:sp></p:spTree></p:cSld></p:sld>";

struct Case {
  const char* name;
  const std::string& part;
  std::vector<CodePlace> codes;
  std::string refusal;  // after "The translation of unit '<id>' (guide.docx, <part>) "
};

// The codes `refs`, one after another at the start of the translation.
std::vector<CodePlace> placed(std::vector<std::string> refs) {
  std::vector<CodePlace> out;
  for (std::size_t at = 0; at < refs.size(); ++at) out.push_back({at, refs[at]});
  return out;
}

std::string rewrite_refusal(const Case& each) {
  const bool word = &each.part == &kWordPart;
  TranslationSpool spool(TranslationLimits{});
  spool.store(word ? "docx:body:p/0" : "pptx:slide/1:p/0", "0123456789", each.codes);
  const XmlTree tree = XmlTree::parse(word ? kWordDocument : kSlide, each.part);
  RewriteOptions options;
  options.source_name = "guide.docx";
  std::vector<RewriteWarning> warnings;
  std::int64_t consumed = 0;
  const CancellationPoll poll = [] {};
  PartRewrite rewrite{each.part, spool, options, warnings, consumed, poll};
  try {
    if (word) {
      rewrite_docx_part(tree.root(), rewrite);
    } else {
      rewrite_pptx_part(tree.root(), rewrite);
    }
  } catch (const ValueError& error) {
    // A unit's refusal, which the export raises naming its output.
    EXPECT_TRUE(error.code && error_entry(*error.code).raised_as ==
                                  "pavix._output.output_failures.RefusedUnitError")
        << each.name;
    return error.what();
  }
  return "(written)";
}

TEST(OfficeCodeCheck, RefusesATranslationThatMisplacesTheParagraphsCodes) {
  const std::vector<Case> cases = {
      {"field placed twice", kWordPart, placed({"c0", "c0", "c1", "c2", "c3", "c4"}),
       "places field code 'c0' (PAGE) more than once: each field of the paragraph stands once in "
       "its translation"},
      {"field left out", kWordPart, placed({"c1", "c2", "c3", "c4"}),
       "leaves out field code 'c0' (PAGE): each field of the paragraph stands once in its "
       "translation"},
      {"link placed twice", kWordPart, placed({"c0", "c1", "c2", "c1", "c2", "c3", "c4"}),
       "places link code 'c1' (rId4) more than once: each link of the paragraph stands once in its "
       "translation, its two codes around its words"},
      {"link opened twice", kWordPart, placed({"c0", "c1", "c1", "c2", "c3", "c4"}),
       "places link code 'c1' (rId4) more than once: each link of the paragraph stands once in its "
       "translation, its two codes around its words"},
      {"link closed twice", kWordPart, placed({"c0", "c1", "c2", "c2", "c3", "c4"}),
       "places link code 'c2' (rId4) more than once: each link of the paragraph stands once in its "
       "translation, its two codes around its words"},
      {"second link placed twice", kWordPart, placed({"c0", "c1", "c2", "c3", "c4", "c3", "c4"}),
       "places link code 'c3' (#end) more than once: each link of the paragraph stands once in its "
       "translation, its two codes around its words"},
      {"slide link placed twice", kSlidePart, placed({"c0", "c1", "c0", "c1", "c2"}),
       "places link code 'c0' (rId2) more than once: each link of the paragraph stands once in its "
       "translation, its two codes around its words"},
      {"link left out", kWordPart, placed({"c0", "c3", "c4"}),
       "leaves out link code 'c1' (rId4): each link of the paragraph stands once in its "
       "translation, its two codes around its words"},
      {"link closed before it opens", kWordPart, placed({"c0", "c2", "c1", "c3", "c4"}),
       "places link code 'c2' (rId4) where its link cannot stand: a link closes after it opens, "
       "and around no other link"},
      {"link inside another", kWordPart, placed({"c0", "c1", "c3", "c4", "c2"}),
       "places link code 'c3' (#end) where its link cannot stand: a link closes after it opens, "
       "and around no other link"},
      {"links crossing", kWordPart, placed({"c0", "c1", "c3", "c2", "c4"}),
       "places link code 'c3' (#end) where its link cannot stand: a link closes after it opens, "
       "and around no other link"},
      {"slide field placed twice", kSlidePart, placed({"c0", "c1", "c2", "c2"}),
       "places field code 'c2' (slidenum) more than once: each field of the paragraph stands once "
       "in its translation"},
      {"slide link closed before it opens", kSlidePart, placed({"c1", "c0", "c2"}),
       "places link code 'c1' (rId2) where its link cannot stand: a link closes after it opens, "
       "and around no other link"},
  };
  for (const Case& each : cases) {
    const std::string unit = &each.part == &kWordPart ? "docx:body:p/0" : "pptx:slide/1:p/0";
    EXPECT_EQ(rewrite_refusal(each), "The translation of unit '" + unit + "' (guide.docx, " +
                                         each.part + ") " + each.refusal)
        << each.name;
  }
}

TEST(OfficeCodeCheck, WritesATranslationThatPlacesEveryCodeOnce) {
  // The same paragraphs with their codes in another order that keeps each link whole.
  for (const Case& each : std::vector<Case>{
           {"word", kWordPart, placed({"c3", "c4", "c1", "c2", "c0"}), ""},
           {"slide", kSlidePart, placed({"c2", "c0", "c1"}), ""},
       }) {
    EXPECT_EQ(rewrite_refusal(each), "(written)") << each.name;
  }
}

}  // namespace
}  // namespace pavix::office
