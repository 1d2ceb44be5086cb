// The text operations under the PO export: escaping, flag and reference splitting, index
// suffixes, header fields and line lists.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "po_output/po_text.hpp"

namespace pavix::po_output {
namespace {

// The nine escaped characters are the seven control codes with a letter escape, the double quote
// and the backslash. Another control byte such as \x01 and a non-ASCII letter go through as they
// are, which the second check holds.
TEST(EscapePoString, NineCharactersAndNothingElse) {
  EXPECT_EQ(escape_po_string("\a\b\t\n\v\f\r\"\\"), "\\a\\b\\t\\n\\v\\f\\r\\\"\\\\");
  EXPECT_EQ(escape_po_string("tab\t\"q\" \x01 é"), "tab\\t\\\"q\\\" \x01 é");
}

struct FlagCase {
  std::string text;
  std::vector<std::string> flags;
};

class FlagSplitting : public testing::TestWithParam<FlagCase> {};

// A piece is dropped as fuzzy only when the whole trimmed piece is that word, so "fuzzy-x" stays.
// Commas and line breaks both separate, and CR LF leaves no empty piece behind.
TEST_P(FlagSplitting, PiecesTrimmedEmptyAndFuzzyDropped) {
  EXPECT_EQ(split_po_flags(GetParam().text), GetParam().flags);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlagSplitting,
    testing::Values(FlagCase{"c-format, fuzzy, ,no-wrap", {"c-format", "no-wrap"}},
                    // A line break would end the "#," line and start a keyword line.
                    FlagCase{"c-format\nmsgid \"x\"", {"c-format", "msgid \"x\""}},
                    FlagCase{"a\r\nb", {"a", "b"}}, FlagCase{"", {}},
                    FlagCase{"fuzzy-x", {"fuzzy-x"}}));

// White space separates tokens, the ideographic space U+3000 included. A token is cut at its last
// colon only if digits follow it: "lib:x:7" gives "lib:x" and "7", while "c.c:" keeps its colon as
// part of the path.
TEST(References, LastColonAndDigitsOrTheWholeToken) {
  const std::vector<PoReference> expected{
      {"a.c", "12"}, {"b.c", ""}, {"lib:x", "7"}, {"c.c:", ""}, {"d", "3"}};
  EXPECT_EQ(parse_po_references("  a.c:12 b.c\tlib:x:7\u3000c.c:  d:3"), expected);
  // A reference without a line number is joined without a colon.
  EXPECT_EQ(join_string_list({{"a.c", "12"}, {"b.c", ""}}), "a.c:12 b.c");
}

struct SuffixCase {
  std::string id;
  std::optional<std::uint32_t> index;
};

class IndexSuffix : public testing::TestWithParam<SuffixCase> {};

TEST_P(IndexSuffix, Accepts) {
  EXPECT_EQ(parse_index_suffix(GetParam().id), GetParam().index);
}

// The suffix must end the id and have text in front of it, so "[3]" and "a[3]b" give nothing, and
// "a[b][2]" is read from its last bracket. One plus sign before the digits is accepted, a minus
// sign is not. 4294967295 is the largest 32-bit value; one more gives no index instead of wrapping
// to 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, IndexSuffix,
    testing::Values(SuffixCase{"a[1]", 1}, SuffixCase{"a[+7]", 7}, SuffixCase{"a[b][2]", 2},
                    SuffixCase{"a[4294967295]", 4294967295u},
                    SuffixCase{"a[4294967296]", std::nullopt}, SuffixCase{"a[]", std::nullopt},
                    SuffixCase{"a[+]", std::nullopt}, SuffixCase{"a[-1]", std::nullopt},
                    SuffixCase{"[3]", std::nullopt}, SuffixCase{"a[3]b", std::nullopt}));

TEST(HeaderText, FieldsLinesAndValueLists) {
  // A field is cut at its first colon, so "X:a: b" keeps the second colon in its value; a line
  // without a colon gives no field.
  const std::vector<TextPair> fields{{"Language", "de"}, {"X", "a: b"}};
  EXPECT_EQ(split_header_fields(" Language : de\r\nno colon\nX:a: b\n"), fields);
  // Only LF ends a line and takes a CR just before it along; a lone CR stays in the text, and the
  // final LF adds no empty line.
  EXPECT_EQ(split_text_lines("a\r\nb\rc\n"), (std::vector<std::string>{"a", "b\rc"}));
  const TextMap map{{"property.x_k", "a\n"}};
  // Unlike split_text_lines, a value's final line feed does leave an empty last line.
  EXPECT_EQ(header_value_lines(map, "k", "property.x_k"), (std::vector<std::string>{"a", ""}));
  EXPECT_TRUE(header_value_lines(map, "other", "none").empty());
  EXPECT_EQ(normalize_prop_key("  Content-Type "), "content_type");
}

// Keys are compared with their case: "a" is replaced where it stands, while "A" is a new key and
// goes to the end.
TEST(PairsSet, ReplacesInPlaceOrAppends) {
  std::vector<TextPair> pairs{{"a", "1"}, {"b", "2"}};
  pairs_set(pairs, "a", "3");
  pairs_set(pairs, "A", "4");
  EXPECT_EQ(pairs, (std::vector<TextPair>{{"a", "3"}, {"b", "2"}, {"A", "4"}}));
}

}  // namespace
}  // namespace pavix::po_output
