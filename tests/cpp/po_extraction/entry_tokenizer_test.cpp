// The PO entry tokenizer on catalogues held in memory, with small limits where the real ones
// would take large inputs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pavix/common/errors.hpp"
#include "pavix/io/byte_source.hpp"
#include "po_extraction/entry_tokenizer.hpp"

namespace pavix::po_extraction {
namespace {

// Small catalogues go through PoEntryTokenizer, and the tests compare either the entries or the
// error text. read_all calls next() until it gives no entry; failure runs read_all and turns a
// ValueError into its message, so both sides of a limit can be checked by plain equality. Each
// limit test lowers only the limits it needs and leaves the others at their defaults. Error texts
// begin with the catalogue name and the line where reading stopped.
std::vector<PoEntry> read_all(const std::string& text, TokenizerLimits limits = {}) {
  PoEntryTokenizer tokenizer(io::memory_source(text), "mem.po", limits);
  std::vector<PoEntry> entries;
  while (auto entry = tokenizer.next()) entries.push_back(std::move(*entry));
  return entries;
}

// Only ValueError is caught; an exception of another type leaves the helper and fails the test.
std::string failure(const std::string& text, TokenizerLimits limits = {}) {
  try {
    read_all(text, limits);
  } catch (const ValueError& error) {
    return error.what();
  }
  // Matches no expected message, so a missing error shows up in the comparison.
  return "no error";
}

struct ListLimitCase {
  // The word the error message uses for the list; two cases share "previous-line" because both
  // prefixes fill that list.
  const char* name;
  const char* line;  // one item per line
};

class OneItemPerLineLimits : public ::testing::TestWithParam<ListLimitCase> {};

TEST_P(OneItemPerLineLimits, AtAndPastTheLimit) {
  TokenizerLimits limits;
  // One setting bounds each of the lists, so the same three and four lines serve every case.
  limits.repeated_fields = 3;
  const std::string line = GetParam().line;
  EXPECT_EQ(read_all(line + line + line + "msgid \"a\"\n", limits).size(), 1u);
  EXPECT_EQ(failure(line + line + line + line + "msgid \"a\"\n", limits),
            std::string("mem.po:4: PO entry exceeds the 3-") + GetParam().name + " limit");
}

INSTANTIATE_TEST_SUITE_P(Lists, OneItemPerLineLimits,
                         ::testing::Values(ListLimitCase{"previous-line", "#| x\n"},
                                           ListLimitCase{"previous-line", "#~| x\n"},
                                           ListLimitCase{"extracted-comment", "#. x\n"},
                                           ListLimitCase{"translator-comment", "# x\n"},
                                           ListLimitCase{"flag", "#, x\n"},
                                           ListLimitCase{"reference", "#: x\n"}));

TEST(PoEntryTokenizer, EntryLimitsCountNonBlankLinesOnly) {
  TokenizerLimits limits;
  limits.entry_lines = 2;
  limits.entry_bytes = 20;
  // The first entry has 2 lines of 10 bytes, exactly at both limits; counting the three blank
  // lines would push it past them.
  EXPECT_EQ(read_all("msgid \"a\"\nmsgstr \"\"\n\n\n\nmsgid \"b\"\n", limits).size(), 2u);
  // 10 + 4 + 4 = 18 bytes stay under 20, so the line limit is the one that trips.
  EXPECT_EQ(failure("msgid \"a\"\n\"b\"\n\"c\"\n", limits),
            "mem.po:3: PO entry exceeds the 2-line limit");
  // 10 + 11 bytes, terminators included.
  EXPECT_EQ(failure("msgid \"a\"\nmsgstr \"b\"\n", limits),
            "mem.po:2: PO entry exceeds the 20-byte raw-input limit");
  EXPECT_EQ(read_all("msgid \"a\"\nmsgstr \"\"\n", limits).size(), 1u);
}

// Plural indexes are unsigned 32-bit numbers, as the native PO reader reads them.
TEST(PoEntryTokenizer, PluralIndexesAreNumbersOfThirtyTwoBits) {
  const auto entries = read_all("msgid \"a\"\nmsgstr[007] \"x\"\nmsgstr[4294967295] \"y\"\n");
  ASSERT_EQ(entries.size(), 1u);
  ASSERT_EQ(entries[0].msgstr_plural.size(), 2u);
  // Indexes are kept as text without leading zeros, so 007 and 7 are the same form.
  EXPECT_EQ(entries[0].msgstr_plural[0].index, "7");
  EXPECT_EQ(entries[0].msgstr_plural[1].index, "4294967295");
  // The first is 2^32, one past the largest index; the second is 2^64, which would wrap to 0 in a
  // 64-bit sum.
  for (const char* index : {"4294967296", "18446744073709551616"}) {
    const std::string line = std::string("msgstr[") + index + "] \"y\"";
    EXPECT_EQ(failure("msgid \"a\"\n" + line + "\n"),
              "mem.po:2: Unsupported PO syntax: '" + line + "'");
  }
  EXPECT_TRUE(index_less("7", "4294967295"));
  // The order is by value; a plain text comparison would put "10" first.
  EXPECT_TRUE(index_less("9", "10"));
  EXPECT_FALSE(index_less("10", "9"));
}

TEST(PoEntryTokenizer, PhysicalLineLimitIsBoundedReading) {
  TokenizerLimits limits;
  limits.line_bytes = 8;
  // The comment has 8 bytes before its CRLF and the msgid line has 8 before its LF: terminators do
  // not count.
  EXPECT_EQ(read_all("#2345678\r\nmsgid \"\"\n", limits).size(), 1u);
  EXPECT_EQ(failure("#23456789\nmsgid \"\"\n", limits),
            "mem.po:1: PO physical line exceeds the 8-byte content limit");
  // A lone carriage return is content.
  EXPECT_EQ(failure("#2345678\r", limits),
            "mem.po:1: PO physical line exceeds the 8-byte content limit");
}

}  // namespace
}  // namespace pavix::po_extraction
