// The XML tokenizer: events and their byte positions, the markup errors, limits, long text in
// pieces, retention of byte ranges. Positions are checked against where the markup sits in
// the input (found with std::string::find), not against the tokenizer's own arithmetic.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pavix/common/errors.hpp"
#include "xml/byte_source.hpp"
#include "xml/encoding.hpp"
#include "xml/errors.hpp"
#include "xml/limits.hpp"
#include "xml/namespace_scope.hpp"
#include "xml/tokenizer.hpp"

namespace pavix::xml {
namespace {

// Name and content are owned copies, so the list does not depend on the tokenizer, which is
// destroyed when `events_of` returns.
struct Seen {
  EventKind kind;
  std::string name;
  std::string content;
  std::uint64_t begin;
  std::uint64_t end;
};

// Runs a whole document through encoding detection and the tokenizer. Errors are not caught, so
// the tests of refusals can use it as well.
std::vector<Seen> events_of(const std::string& document) {
  Tokenizer tokenizer(decode_input(memory_source(document)).source);
  std::vector<Seen> seen;
  for (;;) {
    const Event& e = tokenizer.next();
    // Recorded before the check for the end, so the list closes with the end-of-input event and is
    // one longer than the markup in the document.
    seen.push_back({e.kind, std::string(e.name), std::string(e.content), e.begin, e.end});
    if (e.kind == EventKind::kEndOfInput) return seen;
  }
}

TEST(Tokenizer, ReportsEveryKindWithItsBytePositions) {
  // The entity value in the doctype contains `]>` inside quotes; a search for the first `]>` would
  // end the doctype too early.
  const std::string doc =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE r [<!ENTITY e \"]>\">]>"
      "<r a='1'><!--c--><?pi data?>t&amp;&#x41;<![CDATA[<x>]]><e/></r>";
  const std::vector<Seen> seen = events_of(doc);
  struct Expected {
    EventKind kind;
    std::string markup;  // the bytes of the event as written
    std::string name;
    std::string content;
  };
  // Content leaves out the delimiters. The declaration keeps the space after `<?xml`, whereas a
  // processing instruction loses the space between target and data. A reference has its text in
  // the name, without `&` and `;` and without being resolved.
  const std::vector<Expected> expected = {
      {EventKind::kDeclaration, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "",
       " version=\"1.0\" encoding=\"UTF-8\""},
      {EventKind::kText, "\n", "", "\n"},
      {EventKind::kDoctype, "<!DOCTYPE r [<!ENTITY e \"]>\">]>", "", " r [<!ENTITY e \"]>\">]"},
      {EventKind::kStartTag, "<r a='1'>", "r", ""},
      {EventKind::kComment, "<!--c-->", "", "c"},
      {EventKind::kProcessingInstruction, "<?pi data?>", "pi", "data"},
      {EventKind::kText, "t", "", "t"},
      {EventKind::kReference, "&amp;", "amp", ""},
      {EventKind::kReference, "&#x41;", "#x41", ""},
      {EventKind::kCData, "<![CDATA[<x>]]>", "", "<x>"},
      {EventKind::kEmptyTag, "<e/>", "e", ""},
      {EventKind::kEndTag, "</r>", "r", ""},
  };
  // The extra event is the end of input. This must be an assertion that stops the test, since the
  // loop below indexes `seen` by the positions in `expected`.
  ASSERT_EQ(seen.size(), expected.size() + 1);
  // Each search starts after the previous event's markup. Searched from the beginning, the text
  // "t" would be found inside "data" of the processing instruction.
  std::size_t from = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const std::size_t at = doc.find(expected[i].markup, from);
    ASSERT_NE(at, std::string::npos) << i;
    EXPECT_EQ(seen[i].kind, expected[i].kind) << i;
    EXPECT_EQ(seen[i].name, expected[i].name) << i;
    // The content of a start tag is not compared; the blank in the table is only a filler.
    // Attributes have their own test.
    if (expected[i].kind != EventKind::kStartTag) {
      EXPECT_EQ(seen[i].content, expected[i].content) << i;
    }
    EXPECT_EQ(seen[i].begin, at) << i;
    // Ranges are half-open: `end` is the position of the first byte after the markup.
    EXPECT_EQ(seen[i].end, at + expected[i].markup.size()) << i;
    from = at + expected[i].markup.size();
  }
  EXPECT_EQ(seen.back().kind, EventKind::kEndOfInput);
  EXPECT_EQ(seen.back().begin, doc.size());
}

TEST(Tokenizer, AttributesAreHandedOutAsWritten) {
  // References in values are left undecoded, and the undeclared prefix `x` is accepted, because
  // this layer neither decodes values nor resolves namespaces. The spaces around `=` and the tab
  // between the attributes belong to neither name nor value.
  Tokenizer tokenizer(memory_source("<a x:y = \"1&amp;2\"\tz='\"'/>"));
  const Event& e = tokenizer.next();
  ASSERT_EQ(e.kind, EventKind::kEmptyTag);
  ASSERT_EQ(e.attributes->size(), 2u);
  EXPECT_EQ((*e.attributes)[0].name, "x:y");
  EXPECT_EQ((*e.attributes)[0].value, "1&amp;2");
  EXPECT_EQ((*e.attributes)[1].name, "z");
  EXPECT_EQ((*e.attributes)[1].value, "\"");
}

// Quotes hide '>' and the other quote from the search for the end of a tag; a '<' is refused
// at its own byte inside or outside a value, in a tag that spans several buffer refills too.
TEST(Tokenizer, TagEndIsFoundOutsideQuotes) {
  Tokenizer tokenizer(memory_source("<a x='>\"' y=\"'>\"/>"));
  const Event& e = tokenizer.next();
  ASSERT_EQ(e.kind, EventKind::kEmptyTag);
  ASSERT_EQ(e.attributes->size(), 2u);
  EXPECT_EQ((*e.attributes)[0].value, ">\"");
  EXPECT_EQ((*e.attributes)[1].value, "'>");
  // More than three times the 64-byte buffer used below, so these tags cannot be held by one fill
  // of it.
  const std::string long_value(200, 'v');
  // Positions count from zero at the tag's own `<`. A value opened by `<a x='` starts at byte 6,
  // so after 200 characters the next byte is 206; in the last case the closing quote is at 206,
  // the space at 207 and the `<` at 208.
  const std::pair<std::string, std::uint64_t> faults[] = {
      {"<a x='ab<'/>", 8},
      {"<a x='>' <b/>", 9},
      {"<a x='" + long_value + "<'/>", 206},
      {"<a x='" + long_value + "' <", 208},
  };
  for (const auto& [document, position] : faults) {
    try {
      Tokenizer small(memory_source(document), 64);
      small.next();
      // `ADD_FAILURE` does not leave the function, so the remaining documents are still tried.
      ADD_FAILURE() << "accepted: " << document;
    } catch (const SyntaxError& error) {
      EXPECT_EQ(error.position, position) << document;
    }
  }
}

struct SeenTag {
  EventKind kind;
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::uint64_t begin;
  std::uint64_t end;
  // The comparison takes in the byte positions, so two readings are equal only if each event also
  // starts and ends at the same byte.
  bool operator==(const SeenTag&) const = default;
};

std::vector<SeenTag> tags_of(const std::string& document, std::size_t buffer_bytes) {
  Tokenizer tokenizer(memory_source(document), buffer_bytes);
  std::vector<SeenTag> seen;
  for (;;) {
    const Event& e = tokenizer.next();
    if (e.kind == EventKind::kEndOfInput) return seen;
    SeenTag tag{e.kind, std::string(e.name), {}, e.begin, e.end};
    // `attributes` is a pointer and is tested first, since this loop also records events that are
    // not tags, such as text.
    if (e.attributes) {
      for (const Attribute& a : *e.attributes) tag.attributes.emplace_back(a.name, a.value);
    }
    seen.push_back(std::move(tag));
  }
}

// Tags of every shape (non-ASCII names, many attributes, white space around '=' and before
// '>', '>' and references in values) read alike wherever the read buffer happens to end.
TEST(Tokenizer, TagsReadAlikeWhereverTheBufferEnds) {
  // Twenty attributes make this tag 164 bytes long: 2 for `<m`, ten of 7 bytes, ten of 9 bytes and
  // 2 for `/>`. That is longer than the largest of the small buffers tried below, 127 bytes, so
  // the tag cannot fit in any of them.
  std::string many = "<m";
  std::vector<std::pair<std::string, std::string>> many_attributes;
  for (int i = 0; i < 20; ++i) {
    many += " a" + std::to_string(i) + "='" + std::to_string(i) + "'";
    many_attributes.emplace_back("a" + std::to_string(i), std::to_string(i));
  }
  many += "/>";
  const std::string document = "<r>\n <\u00e9l \u00e4=\"1\"/><x  y = 'v&amp;w>' z=\"'\" ></x >" +
                               many + "<s:t xmlns:s='u'>text</s:t ><e/><e /></r>";
  // The document is far shorter than 4096 bytes, so this reading meets no buffer end inside a tag
  // and serves as the reference for the others.
  const std::vector<SeenTag> whole = tags_of(document, 4096);
  // Growing the buffer one byte at a time moves its end through the markup. Text events are
  // compared too, so these short texts must not be split at a buffer end either.
  for (std::size_t size = 64; size < 128; ++size) {
    EXPECT_EQ(tags_of(document, size), whole) << size;
  }
  std::vector<std::string> names;
  for (const SeenTag& tag : whole) names.push_back(tag.name);
  // Empty names are the two text events. The list also fixes the indexes used below: 2 is the
  // non-ASCII tag, 3 the start of `x`, 5 the long tag, and 9 and 10 the two spellings of an empty
  // `e`.
  EXPECT_EQ(names, (std::vector<std::string>{"r", "", "\u00e9l", "x", "x", "m", "s:t", "", "s:t",
                                             "e", "e", "r"}));
  EXPECT_EQ(whole[2].attributes,
            (std::vector<std::pair<std::string, std::string>>{{"\u00e4", "1"}}));
  EXPECT_EQ(whole[3].attributes,
            (std::vector<std::pair<std::string, std::string>>{{"y", "v&amp;w>"}, {"z", "'"}}));
  EXPECT_EQ(whole[5].attributes, many_attributes);
  EXPECT_EQ(whole[9].kind, EventKind::kEmptyTag);
  EXPECT_EQ(whole[10].kind, EventKind::kEmptyTag);
}

// White space that runs up to a tag is marked as such; any other text, and white space that
// runs to the end of the input or into a reference, is not.
TEST(Tokenizer, WhiteSpaceBeforeATagIsMarked) {
  // Only the first event is read, so the documents need not be complete. The bytes C2 A0 are a
  // no-break space, which XML does not count as white space, so that text is not marked although
  // it looks blank.
  const std::pair<std::string, bool> cases[] = {
      {" \t\r\n<a/>", true}, {" x <a/>", false}, {"x<a/>", false},
      {" &amp;", false},     {" \n", false},     {"\n\xc2\xa0<a/>", false},
  };
  for (const auto& [document, marked] : cases) {
    Tokenizer tokenizer(memory_source(document));
    const Event& e = tokenizer.next();
    ASSERT_EQ(e.kind, EventKind::kText) << document;
    EXPECT_EQ(e.white_space, marked) << document;
    // Where the text runs to the end of the input, `find_first_of` returns `npos` and `substr`
    // gives the whole string.
    EXPECT_EQ(e.content, document.substr(0, document.find_first_of("<&"))) << document;
  }
}

// `description` is the full error text without the position, and it is compared exactly, so a
// change of wording has to be made here too.
struct Malformed {
  std::string document;
  std::string description;
};

class TokenizerRefuses : public testing::TestWithParam<Malformed> {};

TEST_P(TokenizerRefuses, MalformedMarkup) {
  const Malformed& c = GetParam();
  try {
    events_of(c.document);
    FAIL() << "accepted: " << c.document;
  } catch (const SyntaxError& e) {
    EXPECT_EQ(e.description, c.description) << c.document;
    // `rfind` with start position 0 can match only at the beginning, so this is a prefix test. The
    // byte number that ends the message is left unchecked.
    EXPECT_EQ(std::string(e.what()).rfind("invalid XML: " + c.description + " at byte ", 0), 0u);
  }
}

// Some cases fail in a less obvious place. In `<a><![CDATA[x</a>` the end tag is just section
// content, so the section is what is missing its end. `<?XML` is refused because the target is
// reserved in every mix of case. `8bit` fails because an encoding name must begin with a letter,
// and `<!DOCTYPE tmx SYSTEM>` because no system identifier follows the keyword.
INSTANTIATE_TEST_SUITE_P(
    Markup, TokenizerRefuses,
    testing::Values(Malformed{"<a></b>", "mismatched end tag: expected </a>, found </b>"},
                    Malformed{"<a><b></a></b>", "mismatched end tag: expected </b>, found </a>"},
                    Malformed{"<a", "unexpected end of input inside a tag"},
                    Malformed{"<a x='1' x='2'/>", "duplicate attribute"},
                    Malformed{"<a x='1'y='2'/>", "attributes must be separated by white space"},
                    Malformed{"<a x/>", "attribute without '='"},
                    Malformed{"<a x=1/>", "attribute value is not quoted"},
                    Malformed{"<a x='<'/>", "'<' is not permitted in an attribute value"},
                    Malformed{"<a x='&'/>", "malformed reference in an attribute value"},
                    Malformed{"<a <b/>", "'<' is not permitted inside a tag"},
                    Malformed{"<1a/>", "malformed element name"},
                    Malformed{"<a 1x='1'/>", "malformed attribute name"},
                    Malformed{"<a / >", "'/' is not followed by '>' in a tag"},
                    Malformed{"<a>&b c;</a>", "malformed entity reference"},
                    Malformed{"<a>&a<b;</a>", "malformed entity reference"},
                    Malformed{"<a>&#;</a>", "malformed entity reference"},
                    Malformed{"<a>&amp", "unterminated entity reference"},
                    Malformed{"<!-- a -- b -->", "'--' is not permitted inside a comment"},
                    Malformed{"<!-- a", "unterminated comment"},
                    Malformed{"<a><![CDATA[x</a>", "unterminated CDATA section"},
                    Malformed{"<!DOCTYPE", "malformed doctype"},
                    Malformed{"<!DOCTYPE <tmx SYSTEM \"t.dtd\">", "malformed doctype"},
                    Malformed{"<!DOCTYPE tmx SYSTEM>", "malformed doctype"},
                    Malformed{"<!DOCTYPE tmx [] x>", "malformed doctype"},
                    Malformed{"<!DOCTYPE a [<!ENTITY x 'y'>", "unterminated doctype"},
                    Malformed{"<!ELEMENT a ANY>", "malformed markup declaration"},
                    Malformed{"<?pi x", "unterminated processing instruction"},
                    Malformed{"<?XML version='1.0'?>", "reserved processing instruction target"},
                    Malformed{"<?xml encoding='UTF-8'?>", "XML declaration without version"},
                    Malformed{"<?xml version='2.0'?>", "unsupported XML version"},
                    Malformed{"<?xml version='1.0' encoding='8bit'?>",
                              "malformed encoding name in the XML declaration"},
                    Malformed{"<?xml version='1.0' standalone='maybe'?>",
                              "standalone must be 'yes' or 'no'"},
                    Malformed{"<?xml version='1.0' other='1'?>", "malformed XML declaration"},
                    Malformed{"<a></a b>", "malformed end tag"}));

struct LabelCase {
  std::string label;
  std::string encoding;
};

class EncodingLabels : public testing::TestWithParam<LabelCase> {};

// Expected names from the WHATWG Encoding Standard's label table.
TEST_P(EncodingLabels, FollowTheEncodingStandard) {
  EXPECT_EQ(encoding_for_label(GetParam().label), GetParam().encoding);
}

// Labels are matched without regard to case or surrounding spaces. Some names map to a wider
// encoding than they say: ISO-8859-1 and us-ascii both give windows-1252, and gb2312 gives GBK. A
// plain utf-16 means little-endian.
INSTANTIATE_TEST_SUITE_P(
    Whatwg, EncodingLabels,
    testing::Values(LabelCase{"UTF-8", "UTF-8"}, LabelCase{" utf8 ", "UTF-8"},
                    LabelCase{"ISO-8859-1", "windows-1252"}, LabelCase{"us-ascii", "windows-1252"},
                    LabelCase{"Latin2", "ISO-8859-2"}, LabelCase{"iso-8859-9", "windows-1254"},
                    LabelCase{"SJIS", "Shift_JIS"}, LabelCase{"utf-16", "UTF-16LE"},
                    LabelCase{"UTF-16BE", "UTF-16BE"}, LabelCase{"gb2312", "GBK"},
                    LabelCase{"koi8-u", "KOI8-U"}, LabelCase{"utf-7", ""}, LabelCase{"", ""}));

struct HeadCase {
  std::string head;
  std::string encoding;
};

class DocumentEncoding : public testing::TestWithParam<HeadCase> {};

TEST_P(DocumentEncoding, MarkThenLabelThenUtf8) {
  EXPECT_EQ(encoding_of_head(GetParam().head), GetParam().encoding);
}

// Heads with NUL bytes are built with an explicit length, since a plain literal would be cut at
// the first NUL. A byte order mark beats the label, so the first case is UTF-8 despite latin1.
// Without a mark, the place of the zeros around `<` tells the byte order. A UTF-16 label that can
// be read as single bytes contradicts itself and gives UTF-8, and an `encoding` attribute on an
// element counts for nothing.
INSTANTIATE_TEST_SUITE_P(
    Heads, DocumentEncoding,
    testing::Values(HeadCase{"\xEF\xBB\xBF<?xml version='1.0' encoding='latin1'?>", "UTF-8"},
                    HeadCase{std::string("\xFF\xFE<\0", 4), "UTF-16LE"},
                    HeadCase{std::string("\xFE\xFF\0<", 4), "UTF-16BE"},
                    HeadCase{std::string("<\0?\0x\0", 6), "UTF-16LE"},
                    HeadCase{std::string("\0<\0?\0x", 6), "UTF-16BE"},
                    HeadCase{"<?xml version='1.0' encoding='latin1'?>", "windows-1252"},
                    HeadCase{"<?xml version=\"1.0\" encoding = \"Windows-1250\" ?>",
                             "windows-1250"},
                    HeadCase{"<?xml version='1.0' encoding='x-unknown'?>", "UTF-8"},
                    HeadCase{"<?xml version='1.0' encoding='UTF-16'?>", "UTF-8"},
                    HeadCase{"<?xml version='1.0'?><a encoding='latin1'/>", "UTF-8"},
                    HeadCase{"<a/>", "UTF-8"}));

std::string utf16(const std::u16string& text, bool big_endian, bool mark) {
  std::string out;
  if (mark) out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  // The loop goes over UTF-16 code units, not characters: the emoji is already a surrogate pair in
  // the literal, and each half is written in the chosen byte order.
  for (const char16_t unit : text) {
    // For U+017C the high byte is 01 and the low byte 7C, so little-endian output is 7C 01.
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    out += big_endian ? std::string{high, low} : std::string{low, high};
  }
  return out;
}

struct Transcoded {
  std::string bytes;
  std::string encoding;
  // The default is the UTF-8 form of the text in the UTF-16 cases. ISO-8859-2 has no emoji, so its
  // case gives a shorter text of its own.
  std::string text = "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 \xF0\x9F\x98\x80";
};

class TranscodedInput : public testing::TestWithParam<Transcoded> {};

TEST_P(TranscodedInput, TokenisesAsUtf8) {
  DecodedInput input = decode_input(memory_source(GetParam().bytes));
  EXPECT_EQ(input.encoding, GetParam().encoding);
  // The tokenizer takes over the source, so `input` cannot be read from again after this.
  Tokenizer tokenizer(std::move(input.source));
  std::string text;
  // `next` returns a reference, which cannot be made to refer to another event, so the loop holds
  // a pointer and takes the address on every call.
  for (const Event* e = &tokenizer.next(); e->kind != EventKind::kEndOfInput;
       e = &tokenizer.next()) {
    // Pieces are added up because one run of text may arrive as several events.
    if (e->kind == EventKind::kText) text += e->content;
  }
  EXPECT_EQ(text, GetParam().text);
}

// The third case has no byte order mark, so its encoding has to be found from the zero bytes in
// the head. The last relies on the label alone.
INSTANTIATE_TEST_SUITE_P(
    Encodings, TranscodedInput,
    testing::Values(
        Transcoded{utf16(u"<?xml version='1.0' encoding='UTF-16'?><a>Zażółć 😀</a>", false, true),
                   "UTF-16LE"},
        Transcoded{utf16(u"<?xml version='1.0' encoding='UTF-16'?><a>Zażółć 😀</a>", true, true),
                   "UTF-16BE"},
        Transcoded{utf16(u"<?xml version='1.0' encoding='UTF-16'?><a>Zażółć 😀</a>", false, false),
                   "UTF-16LE"},
        Transcoded{"<?xml version='1.0' encoding='ISO-8859-2'?><a>Za\xBF\xF3\xB3\xE6</a>",
                   "ISO-8859-2", "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87"}));

TEST(Tokenizer, UndecodableInputFailsWithTheEncoding) {
  // A lone high surrogate in UTF-16.
  const std::string bytes = utf16(u"<a>x</a>", false, true) + std::string("\x00\xD8", 2);
  // Outside the `try`: the fault lies at the end of the input and is expected from `next`, not
  // from setting up the decoder. In little-endian order the last bytes 00 D8 form the unit D800,
  // and the input ends before its second half.
  DecodedInput input = decode_input(memory_source(bytes));
  Tokenizer tokenizer(std::move(input.source));
  try {
    // The loop drains the input, because sound events may be handed out before the bad unit is
    // reached.
    while (tokenizer.next().kind != EventKind::kEndOfInput) {
    }
    FAIL();
  } catch (const SyntaxError& e) {
    EXPECT_EQ(e.description.rfind("cannot decode input as UTF-16LE", 0), 0u) << e.what();
  }
}

TEST(Tokenizer, LongTextComesInPiecesThatKeepCrLfAndCdataEndTogether) {
  // Pieces are cut near kTextChunkBytes: place CR LF and "]]" around every possible cut.
  std::string body;
  while (body.size() < 3 * kTextChunkBytes) body += "abc\r\n]]\xC5\xBC";
  // The body repeats a nine-byte unit, and its last byte completes a character, so the final piece
  // also meets the checks on last bytes.
  const std::string doc = "<a>" + body + "</a>";
  Tokenizer tokenizer(memory_source(doc));
  std::string joined;
  std::size_t pieces = 0;
  for (const Event* e = &tokenizer.next(); e->kind != EventKind::kEndOfInput;
       e = &tokenizer.next()) {
    if (e->kind != EventKind::kText) continue;
    ++pieces;
    joined += e->content;
    // `back` needs a non-empty string, so this relies on the tokenizer never reporting an empty
    // text event.
    const char last = e->content.back();
    // A piece ending in CR would part it from its LF, and a reader that turns each piece's line
    // ends into LF would then count two.
    EXPECT_NE(last, '\r');
    // A `]` at the end could hide the start of a forbidden `]]>` that is finished in the next
    // piece.
    EXPECT_NE(last, ']');
    // C5 is the first of the two bytes of a character, so a cut after it would split that
    // character. The cast matters where `char` is signed: the byte would be negative there and
    // could never equal 0xC5, and the check would pass whatever happened.
    EXPECT_NE(static_cast<unsigned char>(last), 0xC5u);
  }
  // With a single piece, the checks on cuts would have tested nothing.
  EXPECT_GT(pieces, 1u);
  // The CR LF pairs are still in the joined text, so line ends are not normalised at this level,
  // unlike in the fragment tree.
  EXPECT_EQ(joined, body);
}

TEST(Tokenizer, DepthLimitHoldsAtItsBound) {
  auto nested = [](std::size_t depth) {
    std::string doc;
    for (std::size_t i = 0; i < depth; ++i) doc += "<a>";
    for (std::size_t i = 0; i < depth; ++i) doc += "</a>";
    return doc;
  };
  // The bound itself is allowed; only one level more is refused.
  EXPECT_NO_THROW(events_of(nested(kMaxDepth)));
  try {
    events_of(nested(kMaxDepth + 1));
    FAIL();
  } catch (const ValueError& e) {
    // The number is spelt out, so a changed limit or wording shows up here.
    EXPECT_STREQ(e.what(), "XML element nesting exceeds the 256-level limit");
  }
}

TEST(Tokenizer, AttributeCountLimitHoldsAtItsBound) {
  auto element = [](std::size_t count) {
    std::string doc = "<a";
    // Every attribute gets a name of its own, otherwise the duplicate check would refuse the
    // element before the count could matter.
    for (std::size_t i = 0; i < count; ++i) doc += " a" + std::to_string(i) + "=''";
    return doc + "/>";
  };
  EXPECT_NO_THROW(events_of(element(kMaxAttributes)));
  try {
    events_of(element(kMaxAttributes + 1));
    FAIL();
  } catch (const ValueError& e) {
    EXPECT_STREQ(e.what(), "XML element has more than 4096 attributes");
  }
}

TEST(Tokenizer, RetainedRangeIsTheInputAcrossRefills) {
  std::string unit = "<u>";
  while (unit.size() < 5 * kReadBufferBytes) unit += "<x a='1'>text</x>";
  unit += "</u>";
  const std::string doc = "<r>" + unit + "</r>";
  Tokenizer tokenizer(memory_source(doc));
  // Skips `<r>`, so that the next event is the start of `<u>`, where the retained range begins.
  tokenizer.next();
  const Event& start = tokenizer.next();
  // Copied as a number because the event is held by reference and later calls to `next` may reuse
  // it.
  const std::uint64_t begin = start.begin;
  // Called before any further `next`, while the start of the range can still be kept. The limit of
  // 1 << 30 bytes is far above the size of the range, so it cannot be the reason for a failure.
  tokenizer.retain_from(begin, 1 << 30);
  const Event* e = &start;
  // The loop first handles `<u>` itself, which brings the depth to 1. Each `<x>` raises it to 2
  // and its end tag lowers it again, so 0 is reached only at `</u>`, and `e` then gives the end of
  // the range.
  int depth = 0;
  do {
    if (e->kind == EventKind::kStartTag) ++depth;
    if (e->kind == EventKind::kEndTag) --depth;
    if (depth == 0) break;
    e = &tokenizer.next();
  } while (true);
  EXPECT_EQ(tokenizer.retained(begin, e->end), unit);
  EXPECT_FALSE(tokenizer.retained_overflowed());
}

TEST(Tokenizer, RetentionStopsPastItsLimit) {
  const std::string doc = "<r><u>" + std::string(4 * kReadBufferBytes, 'x') + "</u></r>";
  Tokenizer tokenizer(memory_source(doc));
  tokenizer.next();
  // The inner `next` runs first and supplies the position of `<u>`. The limit is one read buffer,
  // while the text alone is four.
  tokenizer.retain_from(tokenizer.next().begin, kReadBufferBytes);
  // Going over the limit must not stop the tokenizer, and the overflow must still be reported once
  // the input has ended.
  while (tokenizer.next().kind != EventKind::kEndOfInput) {
  }
  EXPECT_TRUE(tokenizer.retained_overflowed());
}

TEST(NamespaceScopeTest, DeclarationsOfClosedElementsLeaveScope) {
  Tokenizer tokenizer(memory_source(
      "<r xmlns='urn:r' xmlns:a='urn:a'><s xmlns:b='urn:&amp;b' xmlns:a='urn:a2'/><t/></r>"));
  NamespaceScope scope;
  const Event& root = tokenizer.next();
  // The attributes are taken into the scope before the tokenizer moves on, while the event is
  // still current.
  scope.enter(*root.attributes);
  const Event& inner = tokenizer.next();
  scope.enter(*inner.attributes);
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  // Keys are the declaring attributes' full names. The inner `a` replaces the outer one in its
  // place, `b` follows, and the reference in its value is decoded here although the tokenizer
  // hands it out as written.
  EXPECT_EQ(scope.in_scope(),
            (Pairs{{"xmlns", "urn:r"}, {"xmlns:a", "urn:a2"}, {"xmlns:b", "urn:&b"}}));
  // An empty tag is a single event with no end tag to follow, so the caller itself has to leave
  // the scope it entered for it.
  scope.leave();
  EXPECT_EQ(scope.in_scope(), (Pairs{{"xmlns", "urn:r"}, {"xmlns:a", "urn:a"}}));
}

}  // namespace
}  // namespace pavix::xml
