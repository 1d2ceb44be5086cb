// Lines to entries: classification, entry boundaries, obsolete and previous lines, byte-order
// mark and CR LF handling, the limits exactly at and one past, and the exact messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "po/entry_reader.hpp"
#include "po_test_support.hpp"

namespace pavix::po::testing {
namespace {

// Feeds small PO texts to the entry reader and compares the outcome with plain text. One table
// sets inputs that read well beside a written summary of each entry, a second sets refused inputs
// beside their messages. The tests after them build inputs too large to write out, exactly at a
// limit and then one past it, and drive the reader by hand to see how it reports its end. The
// cases share no state, so their order does not matter.
struct ReadCase {
  // Becomes part of the test's name through the lambda that ends the table, so it must be unique
  // there and hold just letters, digits and underscores, as GoogleTest requires.
  const char* name;
  std::string input;
  std::vector<std::string> expected;
};

class EntryReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(EntryReading, GivesEntries) {
  EXPECT_EQ(describe_all(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EntryReading,
    ::testing::Values(
        ReadCase{"plain", "msgid \"a\"\nmsgstr \"b\"\n", {"id=a str=b @1/1"}},
        ReadCase{
            "bom_and_crlf", "\xEF\xBB\xBFmsgid \"a\"\r\nmsgstr \"b\"\r\n", {"id=a str=b @1/1"}},
        ReadCase{"bom_alone_is_blank", "\xEF\xBB\xBF\nmsgid \"a\"\nmsgstr \"\"\n", {"id=a @2/2"}},
        ReadCase{"lone_cr_at_end", "msgid \"a\"\r", {"id=a @1/1"}},
        ReadCase{"lone_cr_line_ends",
                 "msgid \"a\"\rmsgstr \"b\"\r\rmsgid \"c\"\r\nmsgstr \"d\"",
                 {"id=a str=b @1/1", "id=c str=d @4/4"}},
        ReadCase{"no_final_line_feed", "msgid \"a\"\nmsgstr \"b\"", {"id=a str=b @1/1"}},
        // gettext starts a new entry at a msgid, msgctxt or comment after a msgstr.
        ReadCase{"msgid_after_msgstr",
                 "msgid \"a\"\nmsgstr \"b\"\nmsgid \"c\"\nmsgstr \"d\"\n",
                 {"id=a str=b @1/1", "id=c str=d @3/3"}},
        ReadCase{"comment_after_msgstr",
                 "msgid \"a\"\nmsgstr \"b\"\n# note\nmsgid \"c\"\nmsgstr \"\"\n",
                 {"id=a str=b @1/1", "id=c tc=note @3/4"}},
        ReadCase{"msgctxt_after_plural_form",
                 "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"x\"\nmsgctxt \"k\"\nmsgid \"c\"\n",
                 {"id=a plural=as [0]=x @1/1", "ctxt=k id=c @4/5"}},
        ReadCase{"header_then_entry_without_blank",
                 "msgid \"\"\nmsgstr \"X: y\\n\"\n#: f.c:1\nmsgid \"c\"\n",
                 {"id= str=X: y\n @1/1", "id=c ref=f.c:1 @3/4"}},
        ReadCase{"msgid_before_msgstr_replaces",
                 "msgid \"a\"\nmsgid \"c\"\nmsgstr \"d\"\n",
                 {"id=c str=d @1/2"}},
        ReadCase{"comments_before_blank_dropped",
                 "# lost\n#, fuzzy\n\nmsgid \"a\"\nmsgstr \"\"\n",
                 {"id=a @4/4"}},
        ReadCase{"obsolete", "#~ msgid \"a\"\n#~ msgstr \"b\"\n", {"id=a str=b obsolete @1/1"}},
        ReadCase{"obsolete_previous",
                 "#~| msgid \"p\"\n#~ msgid \"a\"\n#~ msgstr \"b\"\n",
                 {"id=a str=b prev=msgid \"p\" obsolete @1/2"}},
        ReadCase{
            "obsolete_entries_without_blank_lines",
            "#~ msgid \"a\"\n#~ msgid_plural \"as\"\n#~ msgstr[0] \"x\"\n#~ msgstr[1] \"y\"\n"
            "#~ \"z\"\n#~| msgid \"p\"\n#~ msgid \"b\"\n#~ msgstr \"c\"\n#~\n#~ msgctxt \"k\"\n"
            "#~ msgid \"d\"\n",  // a bare "#~" joins the entry before it
            {"id=a plural=as [0]=x [1]=yz obsolete @1/1",
             "id=b str=c prev=msgid \"p\" obsolete @6/7", "ctxt=k id=d obsolete @10/11"}},
        ReadCase{"obsolete_marker_alone", "#~\nmsgid \"a\"\nmsgstr \"\"\n", {"id=a obsolete @1/2"}},
        ReadCase{"obsolete_other_text_ignored",
                 "#~ what is this\nmsgid \"a\"\n",
                 {"id=a obsolete @1/2"}},
        ReadCase{"obsolete_continuation",
                 "#~ msgid \"\"\n#~ \"a\"\n#~ \"b\"\n#~ msgstr \"c\"\n",
                 {"id=ab str=c obsolete @1/1"}},
        ReadCase{"previous_kept_raw",
                 "#| msgctxt \"k\"\n#| msgid \"old\\n\"\nmsgid \"a\"\nmsgstr \"\"\n",
                 {"id=a prev=msgctxt \"k\",msgid \"old\\n\" @1/3"}},
        ReadCase{"comment_kinds",
                 "#  translator  \n#\n#. extracted\n#: src/a.c:12 src/b.c lib:x:7 tail:\n"
                 "#,  fuzzy, c-format,, no-wrap \nmsgid \"a\"\n",
                 {"id=a flags=fuzzy,c-format,no-wrap ref=src/a.c:12 ref=src/b.c: ref=lib:x:7 "
                  "ref=tail:: tc=translator  , xc=extracted @1/6"}},  // "tail:" keeps its colon
        ReadCase{"plural_forms",
                 "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"x\"\nmsgstr[2] \"z\"\n\"z2\"\n"
                 "msgstr[4294967295]\t\"m\"\n",
                 {"id=a plural=as [0]=x [2]=zz2 [4294967295]=m @1/1"}},
        ReadCase{
            "indented_continuation_with_trailing_space", "msgid \"\"\n   \"a\"  \n", {"id=a @1/1"}},
        ReadCase{"empty_msgctxt", "msgctxt \"\"\nmsgid \"a\"\n", {"ctxt= id=a @1/2"}},
        ReadCase{"unicode_space_after_keyword", "msgid\xC2\xA0\"a\"\n", {"id=a @1/1"}},
        ReadCase{"escapes",
                 "msgid \"\\303\\251\\x41\\x4142\\101\\1012\\q\\\"\\t\"\n",
                 {"id=\xC3\xA9"
                  "A\xE4\x85\x82"
                  "AA2q\"\t @1/1"}},
        ReadCase{"quote_inside_literal", "msgid \"a\"b\"\n", {"id=a\"b @1/1"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ErrorCase {
  const char* name;
  std::string input;
  std::string message;
};

class EntryReadingError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(EntryReadingError, NamesFileAndLine) {
  EXPECT_EQ(read_error(GetParam().input), GetParam().message);
}

// A message opens with the path and the line, except for "continuation_first", which expects
// neither. Bad UTF-8 in the input is placed by its byte in the line: the keyword, space and quote
// before it take bytes 0 to 6, hence index 7. Bad UTF-8 made by escapes is placed in the unescaped
// literal instead, so ok\303 fails at index 2. A space after the closing quote is refused on a
// keyword line, though a continuation may have one.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntryReadingError,
    ::testing::Values(
        ErrorCase{"space_after_literal", "msgid \"a\" \n",
                  "t.po:1: invalid PO string literal: \"\\\"a\\\" \""},
        ErrorCase{"indented_keyword", "\n  msgid \"a\"\n",
                  "t.po:2: unsupported PO syntax: \"  msgid \\\"a\\\"\""},
        ErrorCase{"indented_comment", " # c\n", "t.po:1: unsupported PO syntax: \" # c\""},
        ErrorCase{"bom_on_second_line", "\n\xEF\xBB\xBFmsgid \"a\"\n",
                  "t.po:2: unsupported PO syntax: \"\\u{feff}msgid \\\"a\\\"\""},
        ErrorCase{"keyword_without_space", "msgid\"a\"\n",
                  "t.po:1: unsupported PO syntax: \"msgid\\\"a\\\"\""},
        ErrorCase{"empty_plural_index", "msgid \"a\"\nmsgstr[] \"x\"\n",
                  "t.po:2: unsupported PO syntax: \"msgstr[] \\\"x\\\"\""},
        ErrorCase{"plural_index_past_32_bits", "msgid \"a\"\nmsgstr[4294967296] \"x\"\n",
                  "t.po:2: unsupported PO syntax: \"msgstr[4294967296] \\\"x\\\"\""},
        // The gettext tools refuse a sign before a plural index.
        ErrorCase{"signed_plural_index", "msgid \"a\"\nmsgstr[+2] \"x\"\n",
                  "t.po:2: unsupported PO syntax: \"msgstr[+2] \\\"x\\\"\""},
        ErrorCase{"control_character_quoted", "bad\x01\tline\n",
                  "t.po:1: unsupported PO syntax: \"bad\\u{1}\\tline\""},
        ErrorCase{"continuation_first", "\"a\"\n", "PO continuation appears before a field"},
        ErrorCase{"invalid_utf8", "# ok\nmsgid \"\xFF\"\n",
                  "t.po:2: PO input is not valid UTF-8: invalid utf-8 sequence of 1 bytes from "
                  "index 7"},
        ErrorCase{"encoded_surrogate", "msgid \"\xED\xA0\x80\"\n",
                  "t.po:1: PO input is not valid UTF-8: invalid utf-8 sequence of 1 bytes from "
                  "index 7"},
        ErrorCase{"incomplete_utf8", "msgid \"\xE2\x82\n",
                  "t.po:1: PO input is not valid UTF-8: incomplete utf-8 byte sequence from "
                  "index 7"},
        ErrorCase{"octal_bytes_not_utf8", "msgid \"\"\n\"ok\\303\"\n",
                  "t.po:2: PO string literal is not valid UTF-8 after unescaping: incomplete "
                  "utf-8 byte sequence from index 2"},
        ErrorCase{"hex_byte_not_utf8", "msgid \"\\xe9t\\xe9\"\n",
                  "t.po:1: PO string literal is not valid UTF-8 after unescaping: invalid utf-8 "
                  "sequence of 1 bytes from index 0"},
        ErrorCase{"hex_surrogate", "msgid \"\\xD800\"\n",
                  "t.po:1: PO escape does not encode a Unicode scalar value: U+D800"},
        ErrorCase{"hex_past_unicode", "msgid \"\\x110000\"\n",
                  "t.po:1: PO escape does not encode a Unicode scalar value: U+110000"},
        ErrorCase{"hex_past_32_bits", "msgid \"\\x100000000\"\n",
                  "t.po:1: invalid PO escape: number too large to fit in target type"},
        ErrorCase{"hex_without_digits", "msgid \"\\xg\"\n",
                  "t.po:1: PO hexadecimal escape has no digits"},
        ErrorCase{"escape_prefix", "msgid \"a\\\"\n",
                  "t.po:1: PO string ends with an escape prefix"},
        ErrorCase{"literal_too_short", "msgid \"\n",
                  "t.po:1: invalid PO string literal: \"\\\"\""}),
    [](const auto& info) { return std::string(info.param.name); });

// A comment line of exactly `content` bytes (the "#" included) and its line end.
std::string comment_line(std::size_t content, const char* end = "\n") {
  // The "#" is one of the bytes asked for, so content must be at least 1: with 0 the unsigned
  // subtraction would wrap round to a huge length.
  return "#" + std::string(content - 1, 'c') + end;
}

// A line end and a leading byte-order mark do not count as content, so the longest line accepted
// here takes 1048576 + 2 + 3 bytes.
TEST(EntryReadingLimits, LineContentAtAndPastTheLimit) {
  const std::string at = comment_line(kLineContentLimit, "\r\n") + "msgid \"a\"\n";
  EXPECT_EQ(read_error(at), "");
  EXPECT_EQ(read_error("\xEF\xBB\xBF" + at), "") << "the byte-order mark is not content";
  EXPECT_EQ(read_error("\n" + comment_line(kLineContentLimit + 1, "\r\n")),
            "t.po:2: PO physical line exceeds the 1048576-byte content limit");
  // A last line without a line end is measured too.
  EXPECT_EQ(read_error(comment_line(kLineContentLimit + 1, "")),
            "t.po:1: PO physical line exceeds the 1048576-byte content limit");
}

// This limit counts line ends, unlike the one on a line's content. The filler lines each stay
// within the line limit, so that the entry's sum is what gets refused.
TEST(EntryReadingLimits, EntryRawInputAtAndPastTheLimit) {
  // One entry of exactly the limit: a msgid line, then comment lines filling the rest.
  auto entry_of = [](std::uint64_t total) {
    std::string text = "\n\nmsgid \"a\"\r\n";  // blank lines do not count
    // The bytes of the msgid line: nine of text, then CR and LF. If that line changes, this number
    // must follow, or the entry misses the limit.
    std::uint64_t used = 11;
    while (used < total) {
      // A whole filler line is 1048577 bytes with its line feed. At the limit 16777216 - 11 bytes
      // remain: fifteen whole lines and a last one of 1048550 bytes.
      const std::uint64_t line = std::min<std::uint64_t>(total - used, kLineContentLimit + 1);
      text += comment_line(line - 1);
      used += line;
    }
    return text;
  };
  EXPECT_EQ(read_error(entry_of(kEntryRawInputLimit)), "");
  const std::string past = entry_of(kEntryRawInputLimit + 1);
  const auto last_line = std::count(past.begin(), past.end(), '\n');
  EXPECT_EQ(read_error(past), "t.po:" + std::to_string(last_line) +
                                  ": PO entry starting on line 3 exceeds the 16777216-byte "
                                  "cumulative raw-input limit");
}

TEST(EntryReadingLimits, DistinctPluralFormsAtAndPastTheLimit) {
  auto entry_with_forms = [](std::size_t forms) {
    std::string text = "msgid \"a\"\nmsgid_plural \"b\"\n";
    for (std::size_t i = 0; i < forms; ++i) text += "msgstr[" + std::to_string(i) + "] \"\"\n";
    // Continues the last form and is no form of its own, so it must be accepted even when the
    // entry is full.
    return text + "\"again\"\n";
  };
  const auto entries = read_all(entry_with_forms(kMaxPluralForms));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].plural_forms.size(), kMaxPluralForms);
  EXPECT_EQ(read_error(entry_with_forms(kMaxPluralForms + 1)),
            "t.po:1027: PO entry starting on line 1 has more than 1024 plural forms");
}

TEST(EntryReadingTranslations, ASecondOneOrOneWithoutMsgidIsRefused) {
  const std::pair<const char*, const char*> cases[] = {
      {"msgid \"a\"\nmsgstr \"b\"\nmsgstr \"c\"\n",
       "t.po:3: a second msgstr in the entry starting on line 1"},
      {"msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[1] \"x\"\nmsgstr[1] \"y\"\n",
       "t.po:4: a second msgstr[1] in the entry starting on line 1"},
      {"msgid \"a\"\nmsgstr[0] \"x\"\nmsgstr \"y\"\n",
       "t.po:3: a second msgstr in the entry starting on line 1"},
      {"msgstr \"x\"\n\nmsgid \"a\"\n", "t.po:1: msgstr stands in an entry without msgid"},
      {"msgid \"a\"\nmsgstr \"\"\n\n# c\nmsgstr[0] \"x\"\n",
       "t.po:5: msgstr[0] stands in an entry without msgid"},
  };
  // Compares just the start of the error, which may go on after it. An input that is wrongly
  // accepted gives an empty text and fails too.
  for (const auto& [text, message] : cases)
    EXPECT_EQ(read_error(text).substr(0, std::string_view(message).size()), message) << text;
}

TEST(EntryReadingEnd, StaysAtTheEnd) {
  PoEntryReader reader(std::make_unique<MemoryByteSource>("msgid \"a\"\n\n\n"), "t.po");
  ASSERT_TRUE(reader.read_po_line());
  EXPECT_FALSE(reader.at_end()) << "a blank line ends the entry before the end is seen";
  EXPECT_FALSE(reader.read_po_line());
  EXPECT_TRUE(reader.at_end());
  EXPECT_FALSE(reader.read_po_line());
}

// The white space is what tells msgid from msgid_plural. It is dropped before the literal but kept
// after it, so a trailing space is still there for whoever parses the literal.
TEST(StripKeyword, NeedsWhiteSpaceAfterTheKeyword) {
  EXPECT_EQ(strip_po_keyword("msgid  \"a\" ", "msgid"), "\"a\" ");
  EXPECT_EQ(strip_po_keyword("msgid\u3000\"a\"", "msgid"), "\"a\"");
  EXPECT_EQ(strip_po_keyword("msgid_plural \"a\"", "msgid"), std::nullopt);
  EXPECT_EQ(strip_po_keyword("msgid", "msgid"), std::nullopt);
}

}  // namespace
}  // namespace pavix::po::testing
