/*
 * Sorts one physical line, already cut at its line feed, into a significant line, a skipped line
 * or a diagnostic, and works out positions inside such a line. The checks in examine_line run in a
 * fixed order, and the first one that fails decides the answer. No state is kept between lines, so
 * the caller supplies the line number and start offset that the positions are built from. The
 * helpers after it take the resulting LineContext and place errors and spans in it.
 */
#include "interchange/line.hpp"

#include <string>

#include "interchange/utf8.hpp"

namespace pavix::interchange {
namespace {

TextPosition position_in(std::string_view text, std::uint64_t line, std::uint64_t start_offset,
                         std::size_t index) {
  return {line, column_at(text, index), start_offset + index};
}

}  // namespace

PrefixMeasure measure_utf8_prefix(std::string_view bytes) {
  const std::size_t valid = valid_utf8_prefix(bytes);
  return {valid, 1 + count_characters(bytes.substr(0, valid))};
}

SyntaxDiagnostic line_too_long(std::string_view head, std::uint64_t line,
                               std::uint64_t start_offset, std::uint64_t max_line_bytes) {
  // The cut at the limit can fall inside a multi-byte character, which then drops out of the valid
  // prefix. With a limit of 4 and a line starting "abc" plus a two-byte character, the position is
  // 3 bytes in, at column 4.
  const PrefixMeasure prefix = measure_utf8_prefix(head.substr(0, max_line_bytes));
  return {"line exceeds " + std::to_string(max_line_bytes) + " bytes",
          TextSpan::at({line, prefix.column, start_offset + prefix.bytes}),
          DiagnosticKind::line_too_long};
}

LineOutcome examine_line(std::string_view raw, std::uint64_t line, std::uint64_t start_offset,
                         const LineLimits& limits) {
  // Tested first, so the scans below run over lines within the limit.
  if (raw.size() > limits.max_line_bytes) {
    return line_too_long(raw, line, start_offset, limits.max_line_bytes);
  }
  std::string_view text = raw;
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  const std::size_t valid = valid_utf8_prefix(text);
  if (valid != text.size()) {
    return SyntaxDiagnostic{"input is not valid UTF-8",
                            TextSpan::at(position_in(text, line, start_offset, valid)),
                            DiagnosticKind::invalid_utf8};
  }
  // Comments are recognised before the indentation rules, so a '#' behind a tab or an odd number
  // of spaces is skipped, not reported. The UTF-8 rule has already run and does apply to comments.
  const std::size_t first_visible = text.find_first_not_of(" \t");
  if (first_visible != std::string_view::npos && text[first_visible] == '#') return SkippedLine{};

  std::size_t indentation = 0;
  while (indentation < text.size() && text[indentation] == ' ') ++indentation;
  auto indentation_error = [&](DiagnosticKind kind, std::string message) {
    return SyntaxDiagnostic{std::move(message),
                            TextSpan::at({line, indentation + 1, start_offset + indentation}),
                            kind};
  };
  if (indentation < text.size() && text[indentation] == '\t') {
    return indentation_error(DiagnosticKind::indentation,
                             "tab characters are not permitted in indentation");
  }
  // This precedes the blank-line test: a line of three spaces is an error, while one of four is
  // skipped.
  if (indentation % 2 != 0) {
    return indentation_error(DiagnosticKind::indentation,
                             "indentation must use multiples of two spaces");
  }
  if (indentation / 2 > limits.max_depth) {
    return indentation_error(DiagnosticKind::nesting_limit,
                             "nesting depth " + std::to_string(indentation / 2) +
                                 " exceeds configured limit " + std::to_string(limits.max_depth));
  }
  std::size_t end = text.size();
  while (end > indentation && text[end - 1] == ' ') --end;
  if (end == indentation) return SkippedLine{};
  // The text keeps its trailing spaces but content_length leaves them out: "  a = 1  " has 9
  // bytes, indentation 2, end 7 and content_length 5.
  return LineContext{text,
                     line,
                     start_offset,
                     start_offset + text.size(),
                     indentation,
                     indentation / 2,
                     end - indentation};
}

SyntaxDiagnostic diagnostic_at(const LineContext& line, DiagnosticKind kind, std::string message,
                               std::uint64_t content_position) {
  const std::size_t index = line.indentation + content_position;
  return {std::move(message),
          TextSpan::at(position_in(line.text, line.line, line.start_offset, index)), kind};
}

TextSpan statement_column(const LineContext& line) {
  const std::uint64_t start_column = line.indentation + 1;
  const TextPosition start{line.line, start_column, line.start_offset + line.indentation};
  // The column advances by characters and the offset by bytes, so a two-byte character moves them
  // by 1 and 2.
  const TextPosition end{line.line, start_column + count_characters(line.content()),
                         start.offset + line.content_length};
  return {start.offset, end.offset, start, end};
}

SyntaxCheck expect_indentation(const LineContext& line, std::uint64_t expected_depth) {
  if (line.depth == expected_depth) return std::nullopt;
  return SyntaxDiagnostic{"expected " + std::to_string(2 * expected_depth) +
                              " spaces of indentation, found " + std::to_string(line.indentation),
                          statement_column(line), DiagnosticKind::indentation};
}

}  // namespace pavix::interchange
