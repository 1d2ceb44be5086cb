#include "interchange/statement.hpp"

#include <array>

#include "interchange/lexer.hpp"

namespace pavix::interchange {
namespace {

// The value after "=" (the cursor stands on it) and the end of the statement.
SyntaxResult<PropertyValue> value_to_end(StatementCursor& cursor) {
  ++cursor.position;
  skip_spaces(cursor);
  auto value = parse_property_value(cursor);
  if (!value.ok()) return value;
  if (auto trailing = expect_statement_end(cursor)) return std::move(*trailing);
  return value;
}

}  // namespace

std::string_view form_word(std::size_t form_index) {
  static constexpr std::array<std::string_view, 4> kWords = {"property", "named property", "block",
                                                             "named block"};
  return kWords[form_index < kWords.size() ? form_index : 0];
}

SyntaxResult<Statement> parse_interchange_statement(const LineContext& line) {
  StatementCursor cursor(line);
  auto name = parse_identifier(cursor);
  if (!name.ok()) return std::move(name).error();
  skip_spaces(cursor);
  const TextSpan span = statement_column(line);
  const char next = cursor.at_end() ? '\0' : cursor.peek();
  if (next == '=') {
    auto value = value_to_end(cursor);
    if (!value.ok()) return std::move(value).error();
    return Statement{PropertyForm{std::move(value).value()}, std::move(name).value(), span};
  }
  if (next == '{') {
    ++cursor.position;
    if (auto trailing = expect_statement_end(cursor)) return std::move(*trailing);
    return Statement{BlockForm{}, std::move(name).value(), span};
  }
  if (next != '"') {
    return cursor.error_at(cursor.position, DiagnosticKind::syntax,
                           "expected `{`, `=`, or a quoted key");
  }
  auto key = parse_quoted_string(cursor);
  if (!key.ok()) return std::move(key).error();
  skip_spaces(cursor);
  const char after_key = cursor.at_end() ? '\0' : cursor.peek();
  if (after_key == '=') {
    auto value = value_to_end(cursor);
    if (!value.ok()) return std::move(value).error();
    return Statement{NamedPropertyForm{std::move(key).value(), std::move(value).value()},
                     std::move(name).value(), span};
  }
  if (after_key == '{') {
    ++cursor.position;
    if (auto trailing = expect_statement_end(cursor)) return std::move(*trailing);
    return Statement{NamedBlockForm{std::move(key).value()}, std::move(name).value(), span};
  }
  return cursor.error_at(cursor.position, DiagnosticKind::syntax, "expected `{` or `=`");
}

}  // namespace pavix::interchange
