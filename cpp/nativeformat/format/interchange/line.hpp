// The physical lines of an interchange text and the rules that turn one into a significant
// line: length limit, UTF-8, comment and blank lines, indentation (two spaces a level, no
// tabs) and nesting depth. The rules run on a line already cut at its line feed, so a reader
// of files and a reader of memory share them.
#pragma once

#include <cstdint>
#include <string_view>
#include <variant>

#include "interchange/diagnostic.hpp"
#include "interchange/limits.hpp"

namespace pavix::interchange {

// One significant line. `text` is not owned: it stays valid as long as the reader's line
// buffer does.
struct LineContext {
  std::string_view text;             // the line without line feed and one trailing CR
  std::uint64_t line = 0;            // 1-based physical line number
  std::uint64_t start_offset = 0;    // offset of the line's first byte in the input
  std::uint64_t end_offset = 0;      // start_offset + text.size()
  std::uint64_t indentation = 0;     // leading spaces, always even
  std::uint64_t depth = 0;           // indentation / 2
  std::uint64_t content_length = 0;  // bytes after the indentation, trailing spaces removed

  std::string_view content() const { return text.substr(indentation, content_length); }
};

struct LineLimits {
  std::uint64_t max_line_bytes = kMaxLineBytes;
  std::uint64_t max_depth = kMaxDepth;
};

// A comment or blank line: nothing to hand on.
struct SkippedLine {};

using LineOutcome = std::variant<LineContext, SkippedLine, SyntaxDiagnostic>;

// Applies the line rules to one physical line `raw` (without its line feed; a final carriage
// return is removed here): "line exceeds {} bytes" (PVX003), "input is not valid UTF-8"
// (PVX002), comment and blank lines skipped, "tab characters are not permitted in
// indentation" and "indentation must use multiples of two spaces" (PVX004), "nesting depth
// {} exceeds configured limit {}" (PVX016).
LineOutcome examine_line(std::string_view raw, std::uint64_t line, std::uint64_t start_offset,
                         const LineLimits& limits = {});

// The byte length of the longest valid UTF-8 prefix of `bytes` and 1 + its characters: the
// position of the UTF-8 and line-length diagnostics.
struct PrefixMeasure {
  std::uint64_t bytes = 0;
  std::uint64_t column = 1;
};
PrefixMeasure measure_utf8_prefix(std::string_view bytes);

// "line exceeds {} bytes" for a line whose first bytes are `head` (at least `max_line_bytes`
// of them; only those are examined): placed after the longest valid UTF-8 prefix of them.
// For readers that refuse a long line while gathering it.
SyntaxDiagnostic line_too_long(std::string_view head, std::uint64_t line,
                               std::uint64_t start_offset, std::uint64_t max_line_bytes);

// A zero-width diagnostic at byte `content_position` of the line's content.
SyntaxDiagnostic diagnostic_at(const LineContext& line, DiagnosticKind kind, std::string message,
                               std::uint64_t content_position);

// The span of the line's content: from column indentation + 1 to just after its last
// character, both on the line.
TextSpan statement_column(const LineContext& line);

// The line's content: after the indentation, trailing spaces removed.
inline std::string_view statement_text(const LineContext& line) {
  return line.content();
}

// "expected {} spaces of indentation, found {}" (PVX004) at the content span when the line's
// depth is not `expected_depth`.
SyntaxCheck expect_indentation(const LineContext& line, std::uint64_t expected_depth);

}  // namespace pavix::interchange
