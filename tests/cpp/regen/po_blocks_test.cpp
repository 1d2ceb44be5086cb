// The original catalogue as the PO rewrite walks it: entries and the blank lines after them,
// bytes kept whatever size the reads come in, and the keys of the entries that may take a
// translation.
#include "regen/po_blocks.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pavix/common/errors.hpp"
#include "pavix/io/byte_source.hpp"

namespace pavix::regen {
namespace {

// Hands out at most `step` bytes a read, so lines and line endings span reads.
class SteppedSource final : public io::ByteSource {
 public:
  // Keeps a view, not a copy: the bytes must outlive the source and the reader that owns it.
  SteppedSource(std::string_view bytes, std::size_t step) : rest_(bytes), step_(step) {}
  std::size_t read(char* destination, std::size_t capacity) override {
    // Once the rest is empty this gives 0, which tells the reader that the input has ended.
    const std::size_t count = std::min({capacity, step_, rest_.size()});
    std::memcpy(destination, rest_.data(), count);
    rest_.remove_prefix(count);
    return count;
  }

 private:
  std::string_view rest_;
  std::size_t step_;
};

// Collects blocks until next() gives none. The default limit of 1 << 20 characters is far above
// these inputs, so only the size test meets it.
std::vector<PoBlock> read_all(std::string_view bytes, std::size_t step,
                              std::size_t limit = 1 << 20) {
  PoBlockReader reader(std::make_unique<SteppedSource>(bytes, step), limit);
  std::vector<PoBlock> blocks;
  while (auto block = reader.next()) blocks.push_back(std::move(*block));
  return blocks;
}

// Lines keep their own line ends, so a block's lines followed by its blank lines give back the
// original bytes.
struct Shape {
  std::vector<std::string> lines;
  std::string blank_lines;
};

struct SplitCase {
  std::string_view name;
  std::string_view input;
  std::vector<Shape> blocks;
};

// Blank lines before the first entry form a block without lines. A lone CR ends a line, so in
// "\r\r\n" the first CR closes the msgstr line and the CR LF is a blank line of its own. U+00A0
// and U+3000 count as white space, U+200B does not.
TEST(PoBlockReader, SplitsEntriesAndKeepsBytesWhateverTheReadSize) {
  const std::vector<SplitCase> cases = {
      {"empty", "", {}},
      {"leading blank lines", "\n\r\nmsgid \"a\"\n", {{{}, "\n\r\n"}, {{"msgid \"a\"\n"}, ""}}},
      {"CR LF, lone CR and LF line ends",
       "msgid \"a\"\r\nmsgstr \"\"\r\r\nmsgid \"b\"\rmsgstr \"\"\n",
       {{{"msgid \"a\"\r\n", "msgstr \"\"\r"}, "\r\n"}, {{"msgid \"b\"\r", "msgstr \"\"\n"}, ""}}},
      {"white space the interpreter strips makes a blank line",
       "msgid \"a\"\n \t\x0c\xc2\xa0\xe3\x80\x80\nmsgid \"b\"",
       {{{"msgid \"a\"\n"}, " \t\x0c\xc2\xa0\xe3\x80\x80\n"}, {{"msgid \"b\""}, ""}}},
      {"a zero-width space is text", "\xe2\x80\x8b\n", {{{"\xe2\x80\x8b\n"}, ""}}},
  };
  for (const SplitCase& c : cases) {
    // Steps of 1 and 2 cut CR LF pairs and multi-byte characters between reads; the large step
    // gives each input in one read. The blocks must be the same.
    for (std::size_t step : {std::size_t{1}, std::size_t{2}, std::size_t{1} << 16}) {
      const auto blocks = read_all(c.input, step);
      ASSERT_EQ(blocks.size(), c.blocks.size()) << c.name << " step " << step;
      for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i].lines, c.blocks[i].lines) << c.name << " step " << step;
        EXPECT_EQ(blocks[i].blank_lines, c.blocks[i].blank_lines) << c.name << " step " << step;
      }
    }
  }
}

// A key is given only to an entry that is not obsolete and has a msgid that is not empty.
// Continuation literals are joined even when they are indented or have trailing spaces.
TEST(PoBlockReader, KeysEntriesThatMayTakeATranslation) {
  const auto blocks = read_all(
      "msgid \"\"\nmsgstr \"h\"\n\n"
      "#~ msgid \"old\"\n#~ msgstr \"x\"\n\n"
      "msgctxt \"m\"\nmsgid \"\"\n\"two \"\n  \"parts\"  \nmsgstr \"\"\n\n"
      "msgid \"f\"\nmsgid_plural \"fs\"\nmsgstr[0] \"\"\n  msgstr[ 1 ] \"\"\nmsgstr[1_0] \"\"\n"
      "msgstr[+2] \"\"\nmsgstr[x] \"\"\nmsgstr[1__0] \"\"\nmsgstr[99999999999999999999] \"\"\n",
      7);
  ASSERT_EQ(blocks.size(), 4u);
  EXPECT_FALSE(blocks[0].key) << "header: empty msgid";
  EXPECT_FALSE(blocks[1].key) << "obsolete";
  ASSERT_TRUE(blocks[2].key);
  EXPECT_EQ(blocks[2].key->msgctxt, "m");
  EXPECT_EQ(blocks[2].key->msgid, "two parts");
  EXPECT_FALSE(blocks[2].key->plural);
  ASSERT_TRUE(blocks[3].key);
  EXPECT_TRUE(blocks[3].key->plural);
  // Indexes come in the order they stand. White space, a plus sign and single underscores between
  // digits are accepted, so "1_0" is 10; "x" and "1__0" are left out. A number too large for the
  // type becomes LLONG_MAX instead of overflowing.
  EXPECT_EQ(blocks[3].key->plural_indexes, (std::vector<long long>{0, 1, 10, 2, LLONG_MAX}));
}

// The first input has bytes that are not UTF-8, and they are refused even in a comment. The second
// breaks off a three-byte character after two bytes, and the third never closes its literal.
TEST(PoBlockReader, RefusesWhatItCannotRead) {
  for (std::string_view input :
       {std::string_view("msgid \"a\"\n# \xe9t\xe9\n"), std::string_view("msgid \"a\xe2\x82\"\n"),
        std::string_view("msgid \"open\nmsgstr \"\"\n")}) {
    EXPECT_THROW(read_all(input, 3), ValueError) << input;
  }
}

TEST(PoBlockReader, EntrySizeLimitCountsCharacters) {
  // Three characters with the line feed, four bytes: a limit of three reads it, two refuses it.
  const std::string_view input = "\xc3\xa9z\n\nx\n";
  // The blank line after the first entry does not count towards its size, or a limit of three
  // would refuse it. The count also starts again with each entry: the two together have five
  // characters.
  EXPECT_EQ(read_all(input, 4, 3).size(), 2u);
  EXPECT_THROW(read_all(input, 4, 2), ValueError);
}

}  // namespace
}  // namespace pavix::regen
