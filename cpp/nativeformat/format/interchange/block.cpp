/*
 * Reads a block's body one entry at a time, and supplies lines from an input in memory. Each line
 * is tested in a fixed order: closing brace, indentation, then statement, so the first rule it
 * breaks decides the diagnostic. The in-memory source counts every physical line, skipped ones
 * included, which keeps the reported positions true to the input.
 */
#include "interchange/block.hpp"

#include <cstring>
#include <string>

namespace pavix::interchange {

SyntaxResult<bool> next_block_statement(LineSource& source, std::uint64_t child_depth,
                                        std::string_view block_name, Statement& statement,
                                        TextSpan& closing) {
  LineRead read = source.next_line();
  if (auto* failure = std::get_if<SyntaxDiagnostic>(&read)) return std::move(*failure);
  if (std::holds_alternative<EndOfInput>(read)) {
    return SyntaxDiagnostic{"unclosed " + std::string(block_name) + " block",
                            TextSpan::at(source.end_position()), DiagnosticKind::unclosed_block};
  }
  const LineContext& line = std::get<LineContext>(read);
  if (line.content() == "}") {
    // Adding to the line's depth, rather than subtracting from child_depth, avoids unsigned
    // wrap-around at 0. With child_depth 2, a brace at depth 1 closes the block; one at depth 0 or
    // 2 is an indentation error.
    if (line.depth + 1 == child_depth) {
      closing = statement_column(line);
      return false;
    }
    return SyntaxDiagnostic{
        "closing brace for " + std::string(block_name) + " has the wrong indentation",
        statement_column(line), DiagnosticKind::indentation};
  }
  if (auto wrong_depth = expect_indentation(line, child_depth)) return std::move(*wrong_depth);
  if (auto failure = parse_interchange_statement(line, statement)) return std::move(*failure);
  return true;
}

BlockEntry read_block_entry(LineSource& source, std::uint64_t child_depth,
                            std::string_view block_name) {
  Statement statement;
  TextSpan closing;
  auto read = next_block_statement(source, child_depth, block_name, statement, closing);
  if (!read.ok()) return std::move(read).error();
  // False is returned only after `closing` has been filled, so the span is valid here.
  if (!read.value()) return ClosingBrace{closing};
  return statement;
}

LineRead BufferLineSource::next_line() {
  while (position_ < input_.size()) {
    const char* start = input_.data() + position_;
    const std::size_t remaining = input_.size() - position_;
    const void* feed = std::memchr(start, '\n', remaining);
    // The last line may lack a line feed and then runs to the end of the input.
    const std::size_t length =
        feed ? static_cast<std::size_t>(static_cast<const char*>(feed) - start) : remaining;
    // Taken before position_ moves on: in "ab\ncd" the second line has offset 3, and position_
    // then goes to 5.
    const std::uint64_t line_offset = position_;
    ++lines_read_;
    position_ += feed ? length + 1 : length;
    LineOutcome outcome =
        examine_line(std::string_view(start, length), lines_read_, line_offset, limits_);
    // An outcome that is neither a line nor a diagnostic is a skipped line, and the loop goes on
    // to the next.
    if (auto* line = std::get_if<LineContext>(&outcome)) return *line;
    if (auto* failure = std::get_if<SyntaxDiagnostic>(&outcome)) {
      position_ = input_.size();  // a failed reader is not read further
      return std::move(*failure);
    }
  }
  return EndOfInput{};
}

}  // namespace pavix::interchange
