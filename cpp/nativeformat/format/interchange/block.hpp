// Reading the body of a block: the statements one level deeper than the block's opening
// line, up to the line whose whole content is "}" at the opening line's depth. Lines come
// from a LineSource, so the reader of files and the in-memory reader share the block rules.
#pragma once

#include <cstdint>
#include <string_view>
#include <variant>

#include "interchange/diagnostic.hpp"
#include "interchange/line.hpp"
#include "interchange/statement.hpp"

namespace pavix::interchange {

struct EndOfInput {};

using LineRead = std::variant<LineContext, EndOfInput, SyntaxDiagnostic>;

// A producer of significant lines (blank and comment lines already skipped).
class LineSource {
 public:
  virtual ~LineSource() = default;
  // The next significant line, the end of the input, or the diagnostic of a line rule.
  virtual LineRead next_line() = 0;
  // Column 1 of the line after the last physical line, at the offset of the end of the input:
  // where an unexpected end of input is reported.
  virtual TextPosition end_position() const = 0;
};

// The line that closed a block, with its content span.
struct ClosingBrace {
  TextSpan span;
};

using BlockEntry = std::variant<Statement, ClosingBrace, SyntaxDiagnostic>;

// The next entry of the body of `block_name`, whose statements stand at `child_depth` (the
// block's own depth + 1): a statement, the block's closing brace, or "unclosed {} block"
// (PVX015), "closing brace for {} has the wrong indentation" (PVX004), the indentation check,
// the statement parser's and the line source's diagnostics.
BlockEntry read_block_entry(LineSource& source, std::uint64_t child_depth,
                            std::string_view block_name);

// The same for a reader that keeps one Statement for a whole block: true when the next
// entry is a statement (written into `statement`), false at the closing brace (its span in
// `closing`), or the diagnostic.
SyntaxResult<bool> next_block_statement(LineSource& source, std::uint64_t child_depth,
                                        std::string_view block_name, Statement& statement,
                                        TextSpan& closing);

// The lines of an input held in memory: cuts at line feeds and applies the line rules.
class BufferLineSource final : public LineSource {
 public:
  explicit BufferLineSource(std::string_view input, LineLimits limits = {})
      : input_(input), limits_(limits) {}

  LineRead next_line() override;
  TextPosition end_position() const override { return {lines_read_ + 1, 1, input_.size()}; }

  std::uint64_t lines_read() const { return lines_read_; }

 private:
  std::string_view input_;
  LineLimits limits_;
  std::size_t position_ = 0;  // first byte not yet consumed
  std::uint64_t lines_read_ = 0;
};

}  // namespace pavix::interchange
