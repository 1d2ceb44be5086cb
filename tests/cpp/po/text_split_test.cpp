// Splitting header fields, flag texts, reference lists and multi-line texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "po/text_split.hpp"

namespace pavix::po {
namespace {

// Pins the four splitters that cut PO texts into header pairs, flags, references and lines. Each
// check compares the whole returned vector, so order, duplicates and empty pieces matter as much
// as the content.
TEST(HeaderFields, NameColonValueLines) {
  // A line without a colon yields no pair, yet ":" alone yields a pair of empty strings. Only the
  // first colon separates, so "a: b" stays whole as a value. The no-break space and U+3000 are
  // trimmed like ASCII blanks.
  EXPECT_EQ(split_header_fields("Language: de\nPlural-Forms: nplurals=2; plural=(n != 1);\n"
                                "no colon here\r\n:\n  :x\r\nKey:\u00A0a: b \u3000\r\n"),
            (std::vector<TextPair>{{"Language", "de"},
                                   {"Plural-Forms", "nplurals=2; plural=(n != 1);"},
                                   {"", ""},
                                   {"", "x"},
                                   {"Key", "a: b"}}));
  EXPECT_EQ(split_header_fields("A: 1\r"), (std::vector<TextPair>{{"A", "1"}}))
      << "a carriage return without a line feed is white space at the value's end";
}

TEST(Flags, FuzzyAndEmptyPiecesSkipped) {
  EXPECT_EQ(split_po_flags(" fuzzy, c-format ,, no-wrap"),
            (std::vector<std::string>{"c-format", "no-wrap"}));
  // The match on "fuzzy" is case-sensitive and repeated flags are kept.
  EXPECT_EQ(split_po_flags("Fuzzy,fuzzy,a,a,"), (std::vector<std::string>{"Fuzzy", "a", "a"}));
  EXPECT_EQ(split_po_flags(""), std::vector<std::string>{});
}

TEST(References, LastColonSeparatesTheLine) {
  EXPECT_EQ(parse_po_references("src/a.c:12 src/b.c\tlib:x:7 C:\\dir\\f.c dir/ :42 x:7a "
                                "end:\u2003tail"),
            (std::vector<PoReference>{{"src/a.c", "12"},
                                      {"src/b.c", ""},
                                      {"lib:x", "7"},
                                      {"C:\\dir\\f.c", ""},
                                      {"dir/", ""},
                                      {"", "42"},
                                      {"x:7a", ""},
                                      // A final ":" is the path's own.
                                      {"end:", ""},
                                      {"tail", ""}}));
  EXPECT_EQ(parse_po_references("  \u00A0 "), std::vector<PoReference>{});
}

TEST(TextLines, LineFeedsAndCarriageReturns) {
  // A final line feed ends the last line and opens no empty one after it.
  EXPECT_EQ(split_text_lines("a\n\nb\r\n"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(split_text_lines("a\rb"), (std::vector<std::string>{"a\rb"}));
  EXPECT_EQ(split_text_lines(""), std::vector<std::string>{});
  EXPECT_EQ(split_text_lines("\n"), (std::vector<std::string>{""}));
}

}  // namespace
}  // namespace pavix::po
