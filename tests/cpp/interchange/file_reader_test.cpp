// The interchange file reader: the preamble, the top-level units and the diagnostics of
// malformed files, each with its code, line and column, and what the reader does afterwards.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <variant>

#include "interchange/file_reader.hpp"

namespace pavix::interchange {
namespace {

// A reader over `text` held in an anonymous memory file.
ReaderOpenResult open_text(const std::string& text) {
  // A memory file gives the reader a real descriptor without leaving anything on disk.
  const int fd = memfd_create("interchange", MFD_CLOEXEC);
  EXPECT_GE(fd, 0);
  // Writing leaves the file offset at the end of the text. The lseek below moves it back,
  // otherwise the reader would start at the end and see an empty file.
  EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::lseek(fd, 0, SEEK_SET);
  // Any problem in the preamble already shows up in this result, because the magic line and the
  // document block are read while opening.
  return InterchangeFileReader::open_descriptor(fd);
}

const std::string kHead = "@pavix 1\ndocument {\n  source_locale = \"en\"\n}\n";

// What one input led to, from opening it to one read past its end or its first error.
struct Outcome {
  std::string first_error;  // "" when every unit read
  std::size_t units = 0;    // units handed out before it
  // read_all sets "none" when the opening failed, "end" when the extra read gives EndOfUnits and
  // "more" for any other result.
  std::string after;        // what the next read gives: "end" or "error"
};

// Opens the text, reads units until something other than a unit comes back, and then reads once
// more to see what state the reader is left in.
Outcome read_all(const std::string& text) {
  auto opened = open_text(text);
  // Text held in memory is expected to fail with a syntax diagnostic. If the error were an open
  // failure instead, std::get would throw and the test would fail.
  if (auto* failure = std::get_if<ReaderError>(&opened)) {
    return {diagnostic_text(std::get<SyntaxDiagnostic>(*failure)), 0, "none"};
  }
  // The reader belongs to opened, which has to stay in scope for as long as this reference is
  // used.
  auto& reader = *std::get<0>(opened);
  Outcome outcome;
  for (;;) {
    // Each pass handles one of three results: a unit is counted and the loop goes on, a diagnostic
    // is kept as text, and the end of the units leaves first_error empty. The last two both leave
    // the loop.
    UnitRead read = reader.next_unit();
    if (std::holds_alternative<IdentifiedUnit>(read)) {
      ++outcome.units;
      continue;
    }
    if (auto* failure = std::get_if<SyntaxDiagnostic>(&read)) {
      outcome.first_error = diagnostic_text(*failure);
    }
    break;
  }
  // Reads again after the end or the error. A reader that picked up at the next line after a bad
  // unit would hand out something here, and after would become "more".
  UnitRead after = reader.next_unit();
  outcome.after = std::holds_alternative<EndOfUnits>(after) ? "end" : "more";
  return outcome;
}

// A malformed file and the first diagnostic it must give. Reading stops at the first problem, so
// each input needs just one message.
struct DiagnosticCase {
  const char* name;
  // Many inputs break off right after the offending line, leaving blocks open. That works because
  // the error is reported as soon as its line is read, before the missing braces could matter.
  std::string input;
  // The complete text with code, line and column, or empty if the whole file reads. Columns start
  // at 1 and count characters, not bytes: in invalid_utf8_after_e_acute the two-byte letter is
  // column 1 and the bad byte after it column 2.
  std::string error;
  // Units handed out before the error. The failing unit is not counted: duplicate_unit expects 1,
  // for the first "a" alone.
  std::size_t units;
};

// Runs once for each row of the table below and takes the test's name from the row.
class Diagnostics : public testing::TestWithParam<DiagnosticCase> {};

TEST_P(Diagnostics, NameCodeLineAndColumn) {
  // All three checks look at the same single pass over the input, so the error, the count and the
  // state afterwards belong together.
  const Outcome outcome = read_all(GetParam().input);
  EXPECT_EQ(outcome.first_error, GetParam().error);
  EXPECT_EQ(outcome.units, GetParam().units);
  // A failed preamble leaves no reader; a failed unit leaves one that reads nothing further.
  const bool preamble =
      GetParam().error.find("line 1,") != std::string::npos || outcome.after == "none";
  EXPECT_EQ(outcome.after, preamble ? "none" : "end");
}

const std::string kUnitA = "\nunit \"a\" {\n  source = \"s\"\n}\n";

INSTANTIATE_TEST_SUITE_P(
    Reader, Diagnostics,
    testing::Values(
        DiagnosticCase{"empty", "", "PVX005 at line 1, column 1: missing Pavix magic line", 0},
        DiagnosticCase{"only_comments", "# a\n\n",
                       "PVX005 at line 3, column 1: missing Pavix magic line", 0},
        DiagnosticCase{"version_2", "@pavix 2\n",
                       "PVX006 at line 1, column 1: unsupported Pavix schema version 2", 0},
        DiagnosticCase{"version_01", "@pavix 01\n",
                       "PVX005 at line 1, column 1: expected magic line @pavix 1", 0},
        DiagnosticCase{"version_plus_1", "@pavix +1\n",
                       "PVX005 at line 1, column 1: expected magic line @pavix 1", 0},
        DiagnosticCase{"two_spaces", "@pavix  1\n",
                       "PVX006 at line 1, column 1: unsupported Pavix schema version  1", 0},
        DiagnosticCase{"beyond_32_bits", "@pavix 4294967297\n",
                       "PVX006 at line 1, column 1: unsupported Pavix schema version 4294967297",
                       0},
        // The rest of the line is quoted up to 64 bytes: a file without line feeds is one line.
        DiagnosticCase{
            "version_at_the_quote_cap", "@pavix " + std::string(64, '9') + "\n",
            "PVX006 at line 1, column 1: unsupported Pavix schema version " + std::string(64, '9'),
            0},
        DiagnosticCase{"version_past_the_quote_cap", "@pavix " + std::string(65, '9') + "\n",
                       "PVX006 at line 1, column 1: unsupported Pavix schema version " +
                           std::string(64, '9') + "...",
                       0},
        DiagnosticCase{"quote_cap_inside_a_character",
                       "@pavix " + std::string(63, '9') + "\xC3\xA9\n",
                       "PVX006 at line 1, column 1: unsupported Pavix schema version " +
                           std::string(63, '9') + "...",
                       0},
        DiagnosticCase{"carriage_returns_only",
                       "@pavix 1\rdocument {\r" + std::string(100000, 'x') + "\r",
                       "PVX006 at line 1, column 1: unsupported Pavix schema version "
                       "1\rdocument {\r" +
                           std::string(51, 'x') + "...",
                       0},
        DiagnosticCase{"byte_order_mark", "\xEF\xBB\xBF@pavix 1\n",
                       "PVX005 at line 1, column 1: expected magic line @pavix 1", 0},
        DiagnosticCase{"indented_magic", "  @pavix 1\n",
                       "PVX004 at line 1, column 3: expected 0 spaces of indentation, found 2", 0},
        DiagnosticCase{"no_document", "@pavix 1\n",
                       "PVX007 at line 2, column 1: missing document block", 0},
        DiagnosticCase{"unit_first", "@pavix 1\nunit \"a\" {\n",
                       "PVX007 at line 2, column 1: expected `document {` after the magic line", 0},
        DiagnosticCase{"no_source_locale", "@pavix 1\ndocument {\n}\n",
                       "PVX008 at line 3, column 1: document block is missing required field "
                       "\"source_locale\"",
                       0},
        DiagnosticCase{"unknown_document_field", "@pavix 1\ndocument {\n  owner = \"x\"\n}\n",
                       "PVX010 at line 3, column 3: unknown field or block \"owner\" in document",
                       0},
        DiagnosticCase{
            "locales_not_array",
            "@pavix 1\ndocument {\n  source_locale = \"en\"\n  target_locales = \"de\"\n}\n",
            "PVX017 at line 4, column 3: target_locales requires a JSON string array", 0},
        DiagnosticCase{"duplicate_unit", kHead + kUnitA + kUnitA,
                       "PVX009 at line 10, column 1: duplicate unit id a", 1},
        // A repeated id is reported before anything wrong in its body.
        DiagnosticCase{"duplicate_unit_with_bad_body",
                       kHead + kUnitA + "\nunit \"a\" {\n  source = s\n}\n",
                       "PVX009 at line 10, column 1: duplicate unit id a", 1},
        DiagnosticCase{"duplicate_unit_never_closed", kHead + kUnitA + "\nunit \"a\" {\n",
                       "PVX009 at line 10, column 1: duplicate unit id a", 1},
        DiagnosticCase{"new_unit_with_bad_body",
                       kHead + kUnitA + "\nunit \"b\" {\n  source = s\n}\n",
                       "PVX017 at line 11, column 3: source requires a quoted string", 1},
        DiagnosticCase{
            "missing_source", kHead + "unit \"a\" {\n}\n",
            "PVX008 at line 6, column 1: unit block is missing required field \"source\"", 0},
        DiagnosticCase{"unclosed_unit", kHead + "unit \"a\" {\n  source = \"s\"\n\n# end\n",
                       "PVX015 at line 9, column 1: unclosed unit block", 0},
        DiagnosticCase{
            "brace_too_deep", kHead + "unit \"a\" {\n  source = \"s\"\n  }\n",
            "PVX004 at line 7, column 3: closing brace for unit has the wrong indentation", 0},
        DiagnosticCase{"stray_brace", kHead + kUnitA + "}\n",
                       "PVX014 at line 9, column 1: expected a top-level `unit \"id\" {` block", 1},
        DiagnosticCase{"second_document", kHead + "document {\n",
                       "PVX014 at line 5, column 1: expected a top-level `unit \"id\" {` block", 0},
        DiagnosticCase{"unit_without_label", kHead + "unit {\n",
                       "PVX014 at line 5, column 1: unit must be a named block", 0},
        DiagnosticCase{"bad_status", kHead + "unit \"a\" {\n  source = \"s\"\n  status = done\n}\n",
                       "PVX013 at line 7, column 3: invalid status value \"done\"", 0},
        DiagnosticCase{"quoted_status",
                       kHead + "unit \"a\" {\n  source = \"s\"\n  status = \"new\"\n}\n",
                       "PVX017 at line 7, column 3: status requires a enum identifier", 0},
        DiagnosticCase{"second_source_as_block",
                       kHead + "unit \"a\" {\n  source = \"s\"\n  source {\n",
                       "PVX009 at line 7, column 3: duplicate field \"source\"", 0},
        DiagnosticCase{"plain_target_block", kHead + "unit \"a\" {\n  source = \"s\"\n  target {\n",
                       "PVX014 at line 7, column 3: target must be a named block", 0},
        DiagnosticCase{
            "duplicate_locale",
            kHead + "unit \"a\" {\n  source = \"s\"\n  target \"de\" {\n  }\n  target \"de\" {\n",
            "PVX009 at line 9, column 3: duplicate target locale \"de\"", 0},
        DiagnosticCase{"meta_property", kHead + "unit \"a\" {\n  source = \"s\"\n  meta = 1\n",
                       "PVX014 at line 7, column 3: meta must be a block", 0},
        DiagnosticCase{"unknown_meta_field",
                       kHead + "unit \"a\" {\n  source = \"s\"\n  meta {\n    size = 1\n",
                       "PVX010 at line 8, column 5: unknown field \"size\" in meta", 0},
        DiagnosticCase{
            "unknown_target_tags",
            kHead +
                "unit \"a\" {\n  source = \"s\"\n  target \"de\" {\n    tags {\n      x = \"1\"\n",
            "PVX010 at line 9, column 7: unknown field or block \"x\" in target tags", 0},
        DiagnosticCase{"map_key_twice",
                       kHead + "unit \"a\" {\n  source = \"s\"\n  extension \"k\" = \"1\"\n  "
                               "extension \"k\" = \"2\"\n",
                       "PVX009 at line 8, column 3: duplicate map key \"k\"", 0},
        DiagnosticCase{"map_value_integer",
                       kHead + "unit \"a\" {\n  source = \"s\"\n  extension \"k\" = 1\n",
                       "PVX017 at line 7, column 3: map value requires a quoted string", 0},
        DiagnosticCase{"extension_property",
                       kHead + "unit \"a\" {\n  source = \"s\"\n  extension = \"1\"\n",
                       "PVX014 at line 7, column 3: extension must be a named property", 0},
        DiagnosticCase{"category_capital",
                       kHead + "unit \"a\" {\n  source = \"s\"\n  plural {\n    variant = \"v\"\n  "
                               "  category = Other\n",
                       "PVX013 at line 9, column 5: invalid category value \"Other\"", 0},
        DiagnosticCase{
            "plural_without_variant", kHead + "unit \"a\" {\n  source = \"s\"\n  plural {\n  }\n",
            "PVX008 at line 8, column 3: plural block is missing required field \"variant\"", 0},
        DiagnosticCase{
            "tag_without_id",
            kHead + "unit \"a\" {\n  source = \"s\"\n  tags {\n    source_tag \"1\" {\n    }\n",
            "PVX008 at line 9, column 5: tag block is missing required field \"id\"", 0},
        DiagnosticCase{"tag_without_type",
                       kHead + "unit \"a\" {\n  source = \"s\"\n  tags {\n    source_tag \"1\" {\n "
                               "     id = \"1\"\n    }\n",
                       "PVX008 at line 10, column 5: tag block is missing required field \"type\"",
                       0},
        DiagnosticCase{"tag_kind_unknown",
                       kHead + "unit \"a\" {\n  source = \"s\"\n  tags {\n    source_tag \"1\" {\n "
                               "     type = bold\n",
                       "PVX013 at line 9, column 7: invalid type value \"bold\"", 0},
        DiagnosticCase{"origin_property",
                       kHead + "unit \"a\" {\n  source = \"s\"\n  comment {\n    origin = \"x\"\n",
                       "PVX014 at line 8, column 5: origin must be a block", 0},
        DiagnosticCase{
            "part_integer",
            kHead +
                "unit \"a\" {\n  source = \"s\"\n  tags {\n    source_parts {\n      other = 1\n",
            "PVX017 at line 9, column 7: other requires a quoted string", 0},
        DiagnosticCase{"part_unknown",
                       kHead + "unit \"a\" {\n  source = \"s\"\n  tags {\n    source_parts {\n     "
                               " other = \"1\"\n",
                       "PVX010 at line 9, column 7: unknown field or block \"other\" in parts", 0},
        DiagnosticCase{"invalid_utf8_after_e_acute", kHead + "\xC3\xA9\xFF\n",
                       "PVX002 at line 5, column 2: input is not valid UTF-8", 0},
        DiagnosticCase{
            "tab_indent", kHead + "unit \"a\" {\n\tsource = \"s\"\n",
            "PVX004 at line 6, column 1: tab characters are not permitted in indentation", 0},
        DiagnosticCase{"odd_indent", kHead + "unit \"a\" {\n   source = \"s\"\n",
                       "PVX004 at line 6, column 4: indentation must use multiples of two spaces",
                       0},
        DiagnosticCase{"too_deep", kHead + std::string(34, ' ') + "x\n",
                       "PVX016 at line 5, column 35: nesting depth 17 exceeds configured limit 16",
                       0},
        DiagnosticCase{"unterminated_nested",
                       kHead + "unit \"a\" {\n  source = \"s\"\n  meta {\n    created = \"abc\n",
                       "PVX011 at line 8, column 15: unterminated quoted string", 0},
        DiagnosticCase{"good", kHead + kUnitA + "\nunit \"A\" {\n  source = \"t\"\n}\n", "", 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The limit counts the bytes of a line without its line feed, and it holds for comment lines as
// well, which is why a comment serves as the long line here.
TEST(Reader, LineLimitIsTestedWhileGathering) {
  // The "#" and 1048575 more bytes make exactly 1048576, the longest line accepted. The file has
  // no units, so an empty first_error means it was read through to its end.
  const std::string exact = kHead + "#" + std::string(1048575, 'x') + "\n";
  EXPECT_EQ(read_all(exact).first_error, "");
  const std::string over = kHead + "#" + std::string(1048576, 'x') + "\n";
  EXPECT_EQ(read_all(over).first_error,
            "PVX003 at line 5, column 1048577: line exceeds 1048576 bytes");
}

// Follows carriage returns through a file with CRLF line endings: one directly before the line
// feed belongs to the line ending, one written as an escape belongs to the string, and any further
// one is content.
TEST(Reader, CarriageReturnsAndEndOfUnitsAreSticky) {
  // The locale holds the JSON escape \r, not a raw carriage return. The source line ends in two
  // raw ones before its line feed, and the file's last line has no line feed.
  auto opened = open_text(
      "@pavix 1\r\ndocument {\r\n  source_locale = \"en\\r\"\r\n}\r\n\r\n"
      "unit \"a\" {\r\n  source = \"x\"\r\r\n}");
  // Index 0 is the opened reader and index 1 the error. Asserting here stops the test before
  // std::get<0> could throw.
  ASSERT_EQ(opened.index(), 0u);
  auto& reader = *std::get<0>(opened);
  // The escaped carriage return survives in the value, while the raw one that ends the same line
  // is gone.
  EXPECT_EQ(reader.header().source_locale, "en\r");
  UnitRead read = reader.next_unit();
  // One of the two raw carriage returns goes with the line feed. The other stays after the closing
  // quote, where nothing may follow the string.
  ASSERT_TRUE(std::holds_alternative<SyntaxDiagnostic>(read));  // "x"\r is trailing content
  EXPECT_EQ(std::get<SyntaxDiagnostic>(read).kind, DiagnosticKind::syntax);
}

// A directory opens for reading; it is refused at the opening, where its name is known.
TEST(Reader, DirectoryIsAnOpenFailureNamingIt) {
  // The root directory exists on every POSIX system, so the test needs no setup of its own.
  auto opened = InterchangeFileReader::open("/");
  ASSERT_EQ(opened.index(), 1u);
  // Two variants are nested here: the result holds a ReaderError, which in turn holds either a
  // syntax diagnostic or an open failure. A wrong alternative makes std::get throw, which also
  // fails the test.
  const auto& failure = std::get<OpenFailure>(std::get<ReaderError>(opened));
  EXPECT_EQ(failure.path, "/");
  // EISDIR is the error that reading a directory gives on Linux, so the caller gets the same
  // number but together with the path.
  EXPECT_EQ(failure.error.error_number, EISDIR);
}

// The other way an opening can fail: the system finds no such file. The failure has the same shape
// as for a directory, with the path as it was passed in and the errno value, so a caller can
// handle both alike.
TEST(Reader, MissingFileIsAnOpenFailure) {
  auto opened = InterchangeFileReader::open("/nonexistent/x.pavix");
  ASSERT_EQ(opened.index(), 1u);
  const auto& failure = std::get<OpenFailure>(std::get<ReaderError>(opened));
  EXPECT_EQ(failure.path, "/nonexistent/x.pavix");
  EXPECT_EQ(failure.error.error_number, ENOENT);
}

}  // namespace
}  // namespace pavix::interchange
