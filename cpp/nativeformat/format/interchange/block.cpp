#include "interchange/block.hpp"

#include <cstring>
#include <string>

namespace pavix::interchange {

BlockEntry read_block_entry(LineSource& source, std::uint64_t child_depth,
                            std::string_view block_name) {
  LineRead read = source.next_line();
  if (auto* failure = std::get_if<SyntaxDiagnostic>(&read)) return std::move(*failure);
  if (std::holds_alternative<EndOfInput>(read)) {
    return SyntaxDiagnostic{"unclosed " + std::string(block_name) + " block",
                            TextSpan::at(source.end_position()), DiagnosticKind::unclosed_block};
  }
  const LineContext& line = std::get<LineContext>(read);
  if (line.content() == "}") {
    if (line.depth + 1 == child_depth) return ClosingBrace{statement_column(line)};
    return SyntaxDiagnostic{
        "closing brace for " + std::string(block_name) + " has the wrong indentation",
        statement_column(line), DiagnosticKind::indentation};
  }
  if (auto wrong_depth = expect_indentation(line, child_depth)) return std::move(*wrong_depth);
  auto statement = parse_interchange_statement(line);
  if (!statement.ok()) return std::move(statement).error();
  return std::move(statement).value();
}

LineRead BufferLineSource::next_line() {
  while (position_ < input_.size()) {
    const char* start = input_.data() + position_;
    const std::size_t remaining = input_.size() - position_;
    const void* feed = std::memchr(start, '\n', remaining);
    const std::size_t length =
        feed ? static_cast<std::size_t>(static_cast<const char*>(feed) - start) : remaining;
    const std::uint64_t line_offset = position_;
    ++lines_read_;
    position_ += feed ? length + 1 : length;
    LineOutcome outcome =
        examine_line(std::string_view(start, length), lines_read_, line_offset, limits_);
    if (auto* line = std::get_if<LineContext>(&outcome)) return *line;
    if (auto* failure = std::get_if<SyntaxDiagnostic>(&outcome)) {
      position_ = input_.size();  // a failed reader is not read further
      return std::move(*failure);
    }
  }
  return EndOfInput{};
}

}  // namespace pavix::interchange
