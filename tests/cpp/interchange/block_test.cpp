// Block bodies: statements one level deeper up to the block's own closing brace, with the
// diagnostics for braces and statements at the wrong depth and for an input that ends early.
#include <gtest/gtest.h>

#include <string>

#include "harness.hpp"

namespace pavix::interchange {
namespace {

// Reads top-level statements and, recursively, the body of every block; returns the
// statements as "depth:rendering" lines and a final "ok" or the diagnostic.
std::string read_all(std::string_view input) {
  BufferLineSource source(input);
  // Collects everything read so far, so a failing case also shows which statements were accepted
  // before the diagnostic.
  std::string out;
  // Returns false after a diagnostic (written to `out`).
  auto body = [&](auto& self, std::uint64_t child_depth, const std::string& name) -> bool {
    // The lambda receives itself as self, because a lambda stored in an auto variable cannot name
    // itself inside its own body.
    for (;;) {
      // child_depth is the depth of the statements in the body, so the closing brace is expected
      // one level further out. The name is used in the diagnostics, as in "closing brace for
      // unit".
      BlockEntry entry = read_block_entry(source, child_depth, name);
      if (auto* failure = std::get_if<SyntaxDiagnostic>(&entry)) {
        out += diagnostic_text(*failure);
        return false;
      }
      if (std::holds_alternative<ClosingBrace>(entry)) {
        // A body read at depth 2 prints "1:}", the depth of the statement that opened it.
        out += std::to_string(child_depth - 1) + ":}\n";
        return true;
      }
      const auto& statement = std::get<Statement>(entry);
      out += std::to_string(child_depth) + ":" + testing_support::render(statement) + "\n";
      // Only the two block forms have a body to read; a property ends with its line. A false from
      // the nested call is passed straight up, so every enclosing body stops without adding to the
      // output.
      const bool opens = std::holds_alternative<BlockForm>(statement.form) ||
                         std::holds_alternative<NamedBlockForm>(statement.form);
      if (opens && !self(self, child_depth + 1, statement.name)) return false;
    }
  };
  // The top level has no enclosing block and therefore reads lines itself instead of calling
  // read_block_entry. End of input is a success here, while inside a body it is reported as an
  // unclosed block.
  for (;;) {
    LineRead read = source.next_line();
    if (auto* failure = std::get_if<SyntaxDiagnostic>(&read))
      return out + diagnostic_text(*failure);
    if (std::holds_alternative<EndOfInput>(read)) return out + "ok";
    const auto& line = std::get<LineContext>(read);
    // Indentation is tested before parsing, so a top-level line at the wrong depth gets the
    // indentation diagnostic whatever its statement looks like.
    if (auto wrong = expect_indentation(line, 0)) return out + diagnostic_text(*wrong);
    auto statement = parse_interchange_statement(line);
    if (!statement.ok()) return out + diagnostic_text(statement.error());
    out += "0:" + testing_support::render(statement.value()) + "\n";
    if (std::holds_alternative<NamedBlockForm>(statement.value().form) ||
        std::holds_alternative<BlockForm>(statement.value().form)) {
      // On failure the body has already written its diagnostic to out, so nothing is added here.
      // Top-level statements are at depth 0 and their bodies start at 1.
      if (!body(body, 1, statement.value().name)) return out;
    }
  }
}

// An input and the full transcript expected from read_all, ending in "ok" or in the diagnostic
// that stopped it.
struct BlockCase {
  const char* name;
  std::string input;
  std::string expected;
};

class Blocks : public testing::TestWithParam<BlockCase> {};

TEST_P(Blocks, NestAndCloseByIndentation) {
  EXPECT_EQ(read_all(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Interchange, Blocks,
    testing::Values(
        BlockCase{"nested_blocks", "unit \"u\" {\n  source = \"s\"\n  tags {\n    k = 1\n  }\n}\n",
                  "0:named block unit \"u\"\n1:property source = \"s\"\n1:block tags\n"
                  "2:property k = 1\n1:}\n0:}\nok"},
        BlockCase{"empty_block", "document {\n}\n", "0:block document\n0:}\nok"},
        BlockCase{"comments_and_blanks_inside", "d {\n\n  # c\n  a = 1\n\n}\n",
                  "0:block d\n1:property a = 1\n0:}\nok"},
        BlockCase{"brace_too_deep", "unit \"u\" {\n  a = 1\n  }\n",
                  "0:named block unit \"u\"\n1:property a = 1\n"
                  "PVX004 at line 3, column 3: closing brace for unit has the wrong indentation"},
        BlockCase{"inner_brace_at_outer_depth_closes_only_its_block", "a {\n  b {\n}\n",
                  "0:block a\n1:block b\n"
                  "PVX004 at line 3, column 1: closing brace for b has the wrong indentation"},
        BlockCase{"property_shallower_than_body", "a {\n  b {\n  x = 1\n",
                  "0:block a\n1:block b\n"
                  "PVX004 at line 3, column 3: expected 4 spaces of indentation, found 2"},
        BlockCase{
            "property_deeper_than_body", "a {\n    x = 1\n",
            "0:block a\nPVX004 at line 2, column 5: expected 2 spaces of indentation, found 4"},
        BlockCase{"unclosed_at_end_of_input", "unit \"u\" {\n  a = 1\n",
                  "0:named block unit \"u\"\n1:property a = 1\n"
                  "PVX015 at line 3, column 1: unclosed unit block"},
        BlockCase{"unclosed_after_trailing_comments", "unit \"u\" {\n  a = 1\n# end\n\n",
                  "0:named block unit \"u\"\n1:property a = 1\n"
                  "PVX015 at line 5, column 1: unclosed unit block"},
        BlockCase{"unclosed_without_final_line_feed", "t {\n  a = 1",
                  "0:block t\n1:property a = 1\nPVX015 at line 3, column 1: unclosed t block"},
        BlockCase{"statement_error_inside_block", "t {\n  a = \"\\q\"\n}\n",
                  "0:block t\nPVX011 at line 2, column 8: invalid JSON escape `\\q`"},
        BlockCase{
            "line_rule_error_inside_block", "t {\n   a = 1\n}\n",
            "0:block t\nPVX004 at line 2, column 4: indentation must use multiples of two spaces"},
        BlockCase{
            "depth_17_stops_before_parsing",
            [] {
              std::string s;
              for (int d = 0; d <= 17; ++d) s += std::string(2 * d, ' ') + "b {\n";
              return s;
            }(),
            [] {
              // Depths 0 to 16 are accepted and printed; the opening at depth 17 is refused before
              // it is parsed, so it has no line of its own.
              std::string s;
              for (int d = 0; d <= 16; ++d) s += std::to_string(d) + ":block b\n";
              return s +
                     "PVX016 at line 18, column 35: nesting depth 17 exceeds configured limit 16";
            }()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Interchange, UnclosedBlockIsReportedAtTheEndOfTheInput) {
  const std::string input = "t {\n  a = 1\n";
  BufferLineSource source(input);
  // The opening line must be consumed first, since read_block_entry expects to start inside the
  // body.
  ASSERT_TRUE(std::holds_alternative<LineContext>(source.next_line()));
  ASSERT_TRUE(std::holds_alternative<Statement>(read_block_entry(source, 1, "t")));
  BlockEntry end = read_block_entry(source, 1, "t");
  const auto& failure = std::get<SyntaxDiagnostic>(end);
  EXPECT_EQ(failure.span.start, (TextPosition{3, 1, input.size()}));
  EXPECT_EQ(failure.kind, DiagnosticKind::unclosed_block);
}

}  // namespace
}  // namespace pavix::interchange
