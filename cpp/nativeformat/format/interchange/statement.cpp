/*
 * Splits one line into a name and one of four forms by looking at the character after the name
 * and, if that opens a quoted key, at the one after the key. Each accepted form ends with
 * expect_statement_end on the rest of the line. The statement is built in the caller's object, and
 * the overload that returns a result wraps that.
 */
#include "interchange/statement.hpp"

#include <array>

#include "interchange/lexer.hpp"

namespace pavix::interchange {
namespace {

// The value after "=" (the cursor stands on it) and the end of the statement.
SyntaxCheck value_to_end(StatementCursor& cursor, PropertyValue& value) {
  ++cursor.position;
  skip_spaces(cursor);
  if (auto failure = parse_property_value(cursor, value)) return failure;
  return expect_statement_end(cursor);
}

}  // namespace

// The index is that of the alternative in `StatementForm`, so both lists must keep one order; an
// index of 4 or more gives "property".
std::string_view form_word(std::size_t form_index) {
  static constexpr std::array<std::string_view, 4> kWords = {"property", "named property", "block",
                                                             "named block"};
  return kWords[form_index < kWords.size() ? form_index : 0];
}

SyntaxCheck parse_interchange_statement(const LineContext& line, Statement& out) {
  StatementCursor cursor(line);
  if (auto failure = parse_identifier(cursor, out.name)) return failure;
  skip_spaces(cursor);
  out.span = statement_column(line);
  // At the end of the line '\0' matches no case, so a lone name gets the error below.
  const char next = cursor.at_end() ? '\0' : cursor.peek();
  if (next == '=') return value_to_end(cursor, out.form.emplace<PropertyForm>().value);
  if (next == '{') {
    out.form.emplace<BlockForm>();
    ++cursor.position;
    return expect_statement_end(cursor);
  }
  if (next != '"') {
    return cursor.error_at(cursor.position, DiagnosticKind::syntax,
                           "expected `{`, `=`, or a quoted key");
  }
  // The key is read into a named property; a block's label moves over to its own form.
  auto& named = out.form.emplace<NamedPropertyForm>();
  if (auto failure = parse_quoted_string(cursor, named.key)) return failure;
  skip_spaces(cursor);
  const char after_key = cursor.at_end() ? '\0' : cursor.peek();
  if (after_key == '=') return value_to_end(cursor, named.value);
  if (after_key == '{') {
    // The label is taken out first because `emplace` destroys the form that `named` refers to.
    std::string label = std::move(named.key);
    out.form.emplace<NamedBlockForm>(NamedBlockForm{std::move(label)});
    ++cursor.position;
    return expect_statement_end(cursor);
  }
  return cursor.error_at(cursor.position, DiagnosticKind::syntax, "expected `{` or `=`");
}

SyntaxResult<Statement> parse_interchange_statement(const LineContext& line) {
  Statement statement;
  if (auto failure = parse_interchange_statement(line, statement)) return std::move(*failure);
  return statement;
}

}  // namespace pavix::interchange
