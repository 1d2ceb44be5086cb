// The one XML escaper: `&` and `<` always, every other character only when its flag is in the
// writer's set, and the same result at every offset of a long text (the 16-byte blocks).
#include "pavix/text/xml_escape.hpp"

#include <gtest/gtest.h>

#include <string>

namespace pavix::text {
namespace {

constexpr unsigned kNone = 0;
constexpr unsigned kHtmlQuoted = kEscapeGreaterThan | kEscapeDoubleQuote | kEscapeApostropheHtml;
constexpr unsigned kEverything = kXmlAttribute | kEscapeApostrophe;

// The sets under test, each written out once as a template argument.
std::string escaped(unsigned set, std::string_view text) {
  switch (set) {
    case kNone:
      return xml_escaped<kNone>(text);
    case kEscapeGreaterThan:
      return xml_escaped<kEscapeGreaterThan>(text);
    case kEscapeDoubleQuote:
      return xml_escaped<kEscapeDoubleQuote>(text);
    case kEscapeApostrophe:
      return xml_escaped<kEscapeApostrophe>(text);
    case kEscapeApostropheHtml:
      return xml_escaped<kEscapeApostropheHtml>(text);
    case kEscapeCarriageReturn:
      return xml_escaped<kEscapeCarriageReturn>(text);
    case kEscapeTabLineFeed:
      return xml_escaped<kEscapeTabLineFeed>(text);
    case kXmlText:
      return xml_escaped<kXmlText>(text);
    case kXmlAttribute:
      return xml_escaped<kXmlAttribute>(text);
    case kHtmlQuoted:
      return xml_escaped<kHtmlQuoted>(text);
    case kEverything:
      return xml_escaped<kEverything>(text);
  }
  ADD_FAILURE() << "no such set " << set;
  return {};
}

struct Case {
  unsigned set;
  std::string text;
  std::string expected;
};

class XmlEscapeSets : public testing::TestWithParam<Case> {};

TEST_P(XmlEscapeSets, ReplacesTheCharactersOfItsSetOnly) {
  EXPECT_EQ(escaped(GetParam().set, GetParam().text), GetParam().expected);
}

const std::string kAll = "a&b<c>d\"e'f\rg\th\ni";

INSTANTIATE_TEST_SUITE_P(
    Sets, XmlEscapeSets,
    testing::Values(Case{kNone, kAll, "a&amp;b&lt;c>d\"e'f\rg\th\ni"},
                    Case{kEscapeGreaterThan, kAll, "a&amp;b&lt;c&gt;d\"e'f\rg\th\ni"},
                    Case{kEscapeDoubleQuote, kAll, "a&amp;b&lt;c>d&quot;e'f\rg\th\ni"},
                    Case{kEscapeApostrophe, kAll, "a&amp;b&lt;c>d\"e&apos;f\rg\th\ni"},
                    Case{kEscapeApostropheHtml, kAll, "a&amp;b&lt;c>d\"e&#x27;f\rg\th\ni"},
                    Case{kEscapeCarriageReturn, kAll, "a&amp;b&lt;c>d\"e'f&#13;g\th\ni"},
                    Case{kEscapeTabLineFeed, kAll, "a&amp;b&lt;c>d\"e'f\rg&#9;h&#10;i"},
                    Case{kXmlText, kAll, "a&amp;b&lt;c&gt;d\"e'f&#13;g\th\ni"},
                    Case{kXmlAttribute, kAll, "a&amp;b&lt;c&gt;d&quot;e'f&#13;g&#9;h&#10;i"},
                    Case{kHtmlQuoted, kAll, "a&amp;b&lt;c&gt;d&quot;e&#x27;f\rg\th\ni"},
                    Case{kXmlText, "", ""}, Case{kXmlText, "plain \xc3\xa9", "plain \xc3\xa9"},
                    Case{kXmlText, "&&<<", "&amp;&amp;&lt;&lt;"}));

// A character is found wherever it stands in a long text, inside a block of 16 bytes or in
// the tail, with the result it has alone.
TEST(XmlEscapeLongTexts, EveryOffsetGivesTheShortTextResult) {
  const std::string plain = "The quick brown fox jumps over the lazy dog \x7f~ \xc3\xa9 again";
  for (const unsigned set : {kNone, kXmlText, kXmlAttribute, kHtmlQuoted, kEverything}) {
    for (const char probe : kAll) {
      const std::string alone = escaped(set, std::string(1, probe));
      for (std::size_t at = 0; at <= plain.size(); ++at) {
        const std::string text = plain.substr(0, at) + probe + plain.substr(at);
        EXPECT_EQ(escaped(set, text), plain.substr(0, at) + alone + plain.substr(at))
            << set << " " << at;
      }
    }
  }
}

// A writer that sends its output elsewhere gets the same pieces, without empty ones.
TEST(XmlEscapePieces, JoinToTheEscapedTextWithoutEmptyPieces) {
  const std::string text = std::string(40, 'x') + "<" + std::string(3, 'y') + "&";
  std::string joined;
  bool empty_piece = false;
  put_xml_escaped<kXmlText>(text, [&](std::string_view piece) {
    empty_piece = empty_piece || piece.empty();
    joined.append(piece);
  });
  EXPECT_EQ(joined, xml_escaped<kXmlText>(text));
  EXPECT_FALSE(empty_piece);
}

}  // namespace
}  // namespace pavix::text
