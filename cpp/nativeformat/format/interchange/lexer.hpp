// The lexical layer of the interchange text: identifiers, quoted strings with their escapes,
// the four kinds of property value and the end of a statement, each read by a cursor over
// the content of one line. Only U+0020 counts as a space. Every failure is a diagnostic at
// the place the rules name (the opening quote of an unterminated string, the backslash of a
// bad escape, the start of a bad integer, the cursor otherwise); after a failure the cursor
// position is unspecified and the statement is abandoned.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "interchange/diagnostic.hpp"
#include "interchange/line.hpp"
#include "interchange/property_value.hpp"

namespace pavix::interchange {

struct StatementCursor {
  explicit StatementCursor(const LineContext& line) : line(&line), content(line.content()) {}

  bool at_end() const { return position >= content.size(); }
  char peek() const { return content[position]; }
  SyntaxDiagnostic error_at(std::size_t at, DiagnosticKind kind, std::string message) const {
    return diagnostic_at(*line, kind, std::move(message), at);
  }

  const LineContext* line;
  std::string_view content;
  std::size_t position = 0;  // byte index in `content`
};

void skip_spaces(StatementCursor& cursor);

// [A-Za-z_][A-Za-z0-9_.-]*, or "expected identifier" (PVX014).
SyntaxResult<std::string> parse_identifier(StatementCursor& cursor);

// A JSON-style quoted string, escapes undone. PVX011 for every failure.
SyntaxResult<std::string> parse_quoted_string(StatementCursor& cursor);

// A value starting at the cursor: quoted string, decimal integer (PVX012 failures), string
// array, or enum identifier; "missing property value" (PVX017) at the end of the content.
SyntaxResult<PropertyValue> parse_property_value(StatementCursor& cursor);

// The same three written into a place the caller keeps, so a line's words are not moved
// from result to result; after a failure the place holds something unspecified.
SyntaxCheck parse_identifier(StatementCursor& cursor, std::string& out);
SyntaxCheck parse_quoted_string(StatementCursor& cursor, std::string& out);
SyntaxCheck parse_property_value(StatementCursor& cursor, PropertyValue& out);

// Skips spaces; "unexpected trailing content" (PVX014) unless the content ends there.
SyntaxCheck expect_statement_end(StatementCursor& cursor);

}  // namespace pavix::interchange
