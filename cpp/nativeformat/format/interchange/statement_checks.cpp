/*
 * Turns a parsed statement or value into the payload a decoder asked for, or into a diagnostic.
 * The value that comes out of a form check can go on to the check for its kind. Payloads are moved
 * out only when the form or kind matches, so on a mismatch the statement's name and span are still
 * there for the message. Repeated names are caught through a set that the caller passes in.
 */
#include "interchange/statement_checks.hpp"

#include "interchange/display_form.hpp"

namespace pavix::interchange {
namespace {

// `expected_form` is a position in `StatementForm`: 1 for a statement named `tag` gives "tag must
// be a named property".
SyntaxDiagnostic wrong_form(const Statement& statement, std::size_t expected_form) {
  return {statement.name + " must be a " + std::string(form_word(expected_form)), statement.span,
          DiagnosticKind::syntax};
}

// `expected_kind` is read by value_kind_word, so the numbers 0 to 3 passed below must follow its
// order.
SyntaxDiagnostic wrong_kind(std::string_view field, std::size_t expected_kind,
                            const TextSpan& span) {
  return {std::string(field) + " requires a " + std::string(value_kind_word(expected_kind)), span,
          DiagnosticKind::invalid_value};
}

}  // namespace

SyntaxResult<PropertyValue> expect_property(Statement&& statement) {
  if (auto* form = std::get_if<PropertyForm>(&statement.form)) return std::move(form->value);
  return wrong_form(statement, 0);
}

SyntaxResult<std::pair<std::string, PropertyValue>> expect_named_property(Statement&& statement) {
  if (auto* form = std::get_if<NamedPropertyForm>(&statement.form)) {
    return std::pair{std::move(form->key), std::move(form->value)};
  }
  return wrong_form(statement, 1);
}

SyntaxCheck expect_block(Statement&& statement) {
  if (std::holds_alternative<BlockForm>(statement.form)) return std::nullopt;
  return wrong_form(statement, 2);
}

SyntaxResult<std::string> expect_named_block(Statement&& statement) {
  if (auto* form = std::get_if<NamedBlockForm>(&statement.form)) return std::move(form->label);
  return wrong_form(statement, 3);
}

SyntaxResult<std::string> expect_quoted_string(PropertyValue&& value, std::string_view field,
                                               const TextSpan& span) {
  if (auto* v = std::get_if<QuotedString>(&value)) return std::move(v->text);
  return wrong_kind(field, 0, span);
}

SyntaxResult<std::int64_t> expect_decimal_integer(PropertyValue&& value, std::string_view field,
                                                  const TextSpan& span) {
  if (auto* v = std::get_if<DecimalInteger>(&value)) return v->value;
  return wrong_kind(field, 1, span);
}

SyntaxResult<std::string> expect_enum_identifier(PropertyValue&& value, std::string_view field,
                                                 const TextSpan& span) {
  if (auto* v = std::get_if<EnumIdentifier>(&value)) return std::move(v->name);
  return wrong_kind(field, 2, span);
}

SyntaxResult<std::vector<std::string>> expect_string_array(PropertyValue&& value,
                                                           std::string_view field,
                                                           const TextSpan& span) {
  if (auto* v = std::get_if<StringArray>(&value)) return std::move(v->items);
  return wrong_kind(field, 3, span);
}

SyntaxDiagnostic unknown_field_error(const Statement& statement, std::string_view context) {
  return {"unknown field or block " + quoted_display_form(statement.name) + " in " +
              std::string(context),
          statement.span, DiagnosticKind::unknown_entry};
}

// Looks up and records in one step: the first `insert` of a name returns true and passes, a second
// returns false and gives the diagnostic.
SyntaxCheck check_duplicate_field(SeenFieldNames& seen, std::string_view name,
                                  const TextSpan& span) {
  if (seen.insert(name)) return std::nullopt;
  return duplicate_key_error("field", name, span);
}

SyntaxDiagnostic duplicate_key_error(std::string_view kind_word, std::string_view name,
                                     const TextSpan& span) {
  return {"duplicate " + std::string(kind_word) + " " + quoted_display_form(name), span,
          DiagnosticKind::duplicate};
}

void FieldPositionLog::push(std::string_view name, std::uint8_t kind, const TextSpan& span) {
  // The entry goes in first, so its index is size() - 1. After pushes of a, b, a the index for a
  // has moved from 0 to 2, while entry 0 stays in the list.
  entries_.push_back(FieldPosition{std::string(name), span, kind});
  latest_.insert_or_assign(std::string(name), entries_.size() - 1);
}

// The pointer goes into `entries_`, so a later push may leave it dangling when the vector grows;
// the map holds indexes, which stay valid.
const FieldPosition* FieldPositionLog::latest(std::string_view name) const {
  auto found = latest_.find(std::string(name));
  return found == latest_.end() ? nullptr : &entries_[found->second];
}

}  // namespace pavix::interchange
