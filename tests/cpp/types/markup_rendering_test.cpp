// The renderers work on plain C++ values, so writers can call them without the interpreter.
#include "types/markup_rendering.hpp"

#include <gtest/gtest.h>

#include "pavix/common/errors.hpp"
#include "pavix/text/quoted_form.hpp"

namespace pavix::types {
namespace {

// One small segment, an ampersand in plain text followed by a bold pair around a letter, is the
// input for the rendering tests. They render it to two syntaxes, then repeat a code to see the
// error raised. Parts refer to codes by id, so the ids in both lists have to agree. The quoting
// helper is checked apart from the segment.
Segment bold_segment() {
  Segment segment;
  NativeCode bold;
  bold.syntax = TagSyntax::Html;
  bold.name = "b";
  InlineCode open{"c1", CodeKind::Open, Semantic::Strong, "p1", bold};
  InlineCode close{"c2", CodeKind::Close, Semantic::Strong, "p1", bold};
  open.native.payload = "<b>";
  close.native.payload = "</b>";
  segment.parts = {{false, "x & "}, {true, "c1"}, {false, "y"}, {true, "c2"}};
  segment.codes = {{"c1", open}, {"c2", close}};
  return segment;
}

TEST(MarkupRendering, RendersWholeSegmentsInOneBuffer) {
  const Segment segment = bold_segment();
  // The payload is escaped like the text, so the tag travels as content of bpt and ept. The pair
  // id p1 comes out as rid on both.
  EXPECT_EQ(render_segment(segment, TagSyntax::Tmx14, TagSyntax::Html, UnsupportedPolicy::Error),
            "x &amp; <bpt id=\"c1\" rid=\"p1\">&lt;b&gt;</bpt>y<ept id=\"c2\" "
            "rid=\"p1\">&lt;/b&gt;</ept>");
  // Native output writes the payloads raw, while the text is still escaped.
  EXPECT_EQ(render_segment(segment, TagSyntax::Native, TagSyntax::Html, UnsupportedPolicy::Error),
            "x &amp; <b>y</b>");
}

TEST(MarkupRendering, IntegrityErrorsNameThePublicClass) {
  Segment segment = bold_segment();
  // The parts now name c1, c2, c1. The repeat must raise an error even under the Drop policy.
  segment.parts.push_back({true, "c1"});
  try {
    render_segment(segment, TagSyntax::Html, TagSyntax::Html, UnsupportedPolicy::Drop);
    FAIL() << "no error";
  } catch (const NamedError& error) {
    EXPECT_EQ(error.module, "pavix.types.content");
    EXPECT_EQ(error.name, "TagIntegrityError");
    EXPECT_STREQ(error.what(), "Inline code 'c1' is referenced more than once");
  }
}

TEST(QuotedForm, FollowsTheInterpretersRepr) {
  EXPECT_EQ(text::quoted_form("c1"), "'c1'");
  EXPECT_EQ(text::quoted_form("it's"), "\"it's\"");
  // With both kinds of quote present, single quotes enclose the text and the inner single one is
  // escaped.
  EXPECT_EQ(text::quoted_form("'\""), "'\\'\"'");
  EXPECT_EQ(text::quoted_form("a\tb\\\x01\x7f"), "'a\\tb\\\\\\x01\\x7f'");
  // The printable letter stays; the others are escaped with two, four or eight digits, by the size
  // of the code point.
  EXPECT_EQ(text::quoted_form("\u00e9\u00a0\u200b\U000e0001"), "'\u00e9\\xa0\\u200b\\U000e0001'");
  EXPECT_EQ(text::quoted_form("\xed\xa0\x80"), "'\\ud800'");  // an encoded lone surrogate
}

}  // namespace
}  // namespace pavix::types
