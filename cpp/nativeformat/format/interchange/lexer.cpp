/*
 * Reads the words and values of one statement from left to right, with the shared cursor as the
 * only state. On success each parser leaves the cursor just past what it consumed, so calls can be
 * chained. Spaces are skipped only inside arrays and before the end of a statement; elsewhere the
 * caller skips them. `parse_property_value` picks the parser from the first byte of the value, and
 * the forms that return a result wrap those that fill a place given by the caller.
 */
#include "interchange/lexer.hpp"

#include <cstdint>
#include <limits>

#include "interchange/plain_text.hpp"
#include "pavix/text/json_escape.hpp"
#include "pavix/text/utf8.hpp"

namespace pavix::interchange {
namespace {

bool identifier_start(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// Digits, `.` and `-` are allowed only after the first character, so a value that starts with a
// digit or `-` can be taken as an integer without looking further.
bool identifier_char(char c) {
  return identifier_start(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The escape whose backslash is at the cursor; appends what it stands for.
SyntaxCheck read_escape(StatementCursor& cursor, std::string& out) {
  const std::size_t escape_at = cursor.position;
  const std::string_view content = cursor.content;
  const text::JsonEscape escape =
      text::decode_json_escape(content, escape_at + 1, text::Surrogates::must_pair);
  auto fail = [&](std::string message) {
    return cursor.error_at(escape_at, DiagnosticKind::invalid_string, std::move(message));
  };
  switch (escape.fault) {
    case text::JsonEscapeFault::none:
      break;
    case text::JsonEscapeFault::unterminated:
      return fail("unterminated string escape");
    case text::JsonEscapeFault::unknown: {
      const char selector = content[escape_at + 1];
      // The character after the backslash may take several bytes: for `\é` both bytes of the `é`
      // are quoted, so the message does not end in half a character.
      const std::size_t length = text::utf8_sequence_length(static_cast<unsigned char>(selector));
      std::string message = "invalid JSON escape `\\";
      message += content.substr(escape_at + 1, length);
      message += '`';
      return fail(std::move(message));
    }
    case text::JsonEscapeFault::short_hex:
      return fail("Unicode escape requires four hexadecimal digits");
    case text::JsonEscapeFault::bad_hex:
      return fail("Unicode escape contains a non-hexadecimal digit");
    case text::JsonEscapeFault::lone_low:
      return fail("lone low surrogate is invalid");
    case text::JsonEscapeFault::high_not_followed:
      return fail("high surrogate must be followed by a low surrogate");
    case text::JsonEscapeFault::invalid_low:
      return fail("invalid low surrogate");
  }
  // The cursor moves only on success; `parse_quoted_string` reads it back to find where the string
  // goes on.
  cursor.position = escape.next;
  text::append_utf8(out, escape.value);
  return std::nullopt;
}

// The cursor must be on a byte of the content, since the first one is read unchecked. Leading
// zeros are accepted ("007" is 7), and reading stops at the first non-digit, so "12ab" gives 12
// and leaves "ab" at the cursor.
SyntaxResult<PropertyValue> parse_decimal_integer(StatementCursor& cursor) {
  const std::size_t start = cursor.position;
  const std::string_view content = cursor.content;
  std::size_t at = start;
  const bool negative = content[at] == '-';
  if (negative) ++at;
  const std::size_t digits_start = at;
  // Magnitudes up to 2^63 (the most negative value) fit; anything larger is out of range.
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;
  std::uint64_t magnitude = 0;
  bool out_of_range = false;
  while (at < content.size() && is_digit(content[at])) {
    const std::uint64_t digit = static_cast<std::uint64_t>(content[at] - '0');
    // Tests whether magnitude * 10 + digit would pass 2^63 without computing it, so nothing wraps.
    // After 922337203685477580, a digit 8 gives exactly 2^63 and is let through, while a 9 lowers
    // the bound to 922337203685477579 and is refused. The remaining digits are still stepped over,
    // with the magnitude left as it was.
    if (magnitude > (kLimit - digit) / 10) out_of_range = true;
    if (!out_of_range) magnitude = magnitude * 10 + digit;
    ++at;
  }
  if (at == digits_start) {
    return cursor.error_at(start, DiagnosticKind::invalid_integer,
                           "integer requires decimal digits");
  }
  // A magnitude of exactly 2^63 is valid only with a minus sign: -9223372036854775808 is the
  // lowest 64-bit value, but the positive number is one past the highest.
  if (out_of_range || (!negative && magnitude == kLimit)) {
    return cursor.error_at(start, DiagnosticKind::invalid_integer,
                           "integer is outside the signed 64-bit range");
  }
  cursor.position = at;
  // The negation is done unsigned, where it wraps: 0 - 2^63 is 2^63 again, and the cast turns that
  // into the lowest value. Negating after the cast would overflow.
  const std::int64_t value =
      negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  return PropertyValue{DecimalInteger{value}};
}

SyntaxResult<PropertyValue> parse_string_array(StatementCursor& cursor) {
  ++cursor.position;  // "["
  skip_spaces(cursor);
  StringArray array;
  if (!cursor.at_end() && cursor.peek() == ']') {
    ++cursor.position;
    return PropertyValue{std::move(array)};
  }
  for (;;) {
    // Also reached after a comma, so a trailing comma is refused: in `["a",]` the `]` stands where
    // a quote is required. Only an array with no items may close straight after `[`.
    if (cursor.at_end() || cursor.peek() != '"') {
      return cursor.error_at(cursor.position, DiagnosticKind::invalid_value,
                             "string arrays may contain only quoted strings");
    }
    auto item = parse_quoted_string(cursor);
    if (!item.ok()) return std::move(item).error();
    array.items.push_back(std::move(item).value());
    skip_spaces(cursor);
    if (!cursor.at_end() && cursor.peek() == ',') {
      ++cursor.position;
      skip_spaces(cursor);
      continue;
    }
    if (!cursor.at_end() && cursor.peek() == ']') {
      ++cursor.position;
      return PropertyValue{std::move(array)};
    }
    return cursor.error_at(cursor.position, DiagnosticKind::syntax,
                           "expected `,` or `]` in string array");
  }
}

}  // namespace

void skip_spaces(StatementCursor& cursor) {
  while (!cursor.at_end() && cursor.peek() == ' ') ++cursor.position;
}

// Takes the longest run of identifier characters, so `a.b-1` is one name and `a=1` stops before
// the `=`. On failure `out` is left as it was.
SyntaxCheck parse_identifier(StatementCursor& cursor, std::string& out) {
  const std::size_t start = cursor.position;
  if (cursor.at_end() || !identifier_start(cursor.peek())) {
    return cursor.error_at(start, DiagnosticKind::syntax, "expected identifier");
  }
  std::size_t at = start + 1;
  while (at < cursor.content.size() && identifier_char(cursor.content[at])) ++at;
  cursor.position = at;
  out.assign(cursor.content.data() + start, at - start);
  return std::nullopt;
}

SyntaxResult<std::string> parse_identifier(StatementCursor& cursor) {
  std::string name;
  if (auto failure = parse_identifier(cursor, name)) return std::move(*failure);
  return name;
}

// Alternates between plain runs and single special bytes. For `"a\nb"` it copies `a`, lets
// `read_escape` append the newline, copies `b` and stops after the closing quote. Text already in
// `text` is discarded once the opening quote is seen.
SyntaxCheck parse_quoted_string(StatementCursor& cursor, std::string& text) {
  const std::size_t open = cursor.position;
  const std::string_view content = cursor.content;
  if (cursor.at_end() || cursor.peek() != '"') {
    return cursor.error_at(open, DiagnosticKind::invalid_string, "expected quoted string");
  }
  text.clear();
  std::size_t at = open + 1;
  for (;;) {
    // Copy the run of plain bytes in one piece.
    const std::size_t run_end = plain_run_end(content, at);
    text.append(content.data() + at, run_end - at);
    at = run_end;
    if (at >= content.size()) {
      return cursor.error_at(open, DiagnosticKind::invalid_string, "unterminated quoted string");
    }
    const char c = content[at];
    if (c == '"') {
      cursor.position = at + 1;
      return std::nullopt;
    }
    if (c == '\\') {
      // The loop keeps its place in `at`, while `read_escape` works from the cursor, so the two
      // are brought into step before and after the call.
      cursor.position = at;
      if (auto failure = read_escape(cursor, text)) return std::move(*failure);
      at = cursor.position;
      continue;
    }
    return cursor.error_at(at, DiagnosticKind::invalid_string,
                           "unescaped control character in string");
  }
}

SyntaxResult<std::string> parse_quoted_string(StatementCursor& cursor) {
  std::string text;
  if (auto failure = parse_quoted_string(cursor, text)) return std::move(*failure);
  return text;
}

SyntaxCheck parse_property_value(StatementCursor& cursor, PropertyValue& value) {
  if (cursor.at_end()) {
    return cursor.error_at(cursor.position, DiagnosticKind::invalid_value,
                           "missing property value");
  }
  const char c = cursor.peek();
  // `emplace` changes the kind of `value` before anything is parsed, so a failed string or
  // identifier has already replaced the old value. Integers and arrays are assigned only after
  // they parse.
  if (c == '"') return parse_quoted_string(cursor, value.emplace<QuotedString>().text);
  if (c == '-' || is_digit(c) || c == '[') {
    auto parsed = c == '[' ? parse_string_array(cursor) : parse_decimal_integer(cursor);
    if (!parsed.ok()) return std::move(parsed).error();
    value = std::move(parsed).value();
    return std::nullopt;
  }
  // Any other first byte must start an identifier, so `true` is read as the identifier "true", and
  // `+5` fails with "expected identifier" rather than as a bad integer.
  return parse_identifier(cursor, value.emplace<EnumIdentifier>().name);
}

SyntaxResult<PropertyValue> parse_property_value(StatementCursor& cursor) {
  PropertyValue value;
  if (auto failure = parse_property_value(cursor, value)) return std::move(*failure);
  return value;
}

SyntaxCheck expect_statement_end(StatementCursor& cursor) {
  skip_spaces(cursor);
  if (cursor.at_end()) return std::nullopt;
  return cursor.error_at(cursor.position, DiagnosticKind::syntax, "unexpected trailing content");
}

}  // namespace pavix::interchange
