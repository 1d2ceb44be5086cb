// Recognisers of the placeholders that begin with "$", "\" or "~": template expressions and
// shell parameters, Swift interpolations and the tilde directives of Lisp-like languages.
#include <string_view>

#include "placeholder/byte_set.hpp"
#include "placeholder/recognisers.hpp"
#include "placeholder/text_routines.hpp"

namespace pavix::placeholder {
namespace {

using S = PlaceholderSyntax;
using V = PlaceholderValueType;

// Bytes that may stand between "~" and the directive character; digits are tested apart from
// these.
constexpr ByteSet kDirectiveParameters("#'+,-:@");
constexpr ByteSet kBracketDirectives("<[{(");

bool is_shell_name_char(char c) {
  return c == '_' || is_ascii_letter(static_cast<unsigned char>(c)) ||
         is_ascii_digit(static_cast<unsigned char>(c));
}

// Reads the form without braces: "$HOME/bin" gives the key "HOME" and ends before the slash. The
// first character may not be a digit, so "$5" in a price is left as text.
Recognised recognise_bare_shell_parameter(std::string_view text, std::size_t at) {
  std::size_t i = at + 1;
  if (i >= text.size() ||
      !(text[i] == '_' || is_ascii_letter(static_cast<unsigned char>(text[i])))) {
    return no_placeholder();
  }
  while (i < text.size() && is_shell_name_char(text[i])) ++i;
  return placeholder({.end = i, .key = ByteRange{at + 1, i}});
}

PlaceholderValueType directive_value_type(char directive) {
  // Bracket directives such as "~{" name no single type. For letters, setting bit 0x20 lowers the
  // case, so "~D" and "~d" are both integers.
  if (!is_ascii_letter(static_cast<unsigned char>(directive))) return V::any;
  switch (directive | 0x20) {
    case 'a':
    case 's':
    case 'w':
      return V::string;
    case 'b':
    case 'd':
    case 'o':
    case 'r':
    case 'x':
      return V::integer;
    case 'c':
      return V::character;
    case 'e':
    case 'f':
    case 'g':
      return V::float_;
    default:
      return V::any;
  }
}

}  // namespace

// The placeholder runs through the closing brace, but its key is the leading identifier alone. As
// a shell parameter "${HOME:-/tmp}" has the key "HOME"; as an ECMAScript template the same text is
// refused, because the name does not fill the content.
Recognised recognise_template_expression(ScanContext& context, std::size_t at,
                                         PlaceholderSyntax syntax) {
  const std::string_view text = context.text;
  const std::size_t brace = at + 1;
  if (brace >= text.size() || text[brace] != '{') {
    if (syntax == S::shell_parameter) return recognise_bare_shell_parameter(text, at);
    return no_placeholder();
  }
  // Limits count from the brace, not from the "$".
  const auto closed = context.brackets(brace, brace, '{', '}');
  if (!closed) return no_placeholder();
  const std::size_t close = *closed;

  // Blanks inside the braces stay in the placeholder but not in its key, so "${ name }" and
  // "${name}" share one key. Content of blanks alone is no placeholder.
  const ByteRange content = text::trim_unicode_white_space(text, brace + 1, close);
  if (content.start == content.end) return no_placeholder();
  const std::size_t name_end = identifier_end(text, content.start, content.end, true);
  if (name_end == content.start) return no_placeholder();
  // A template literal may hold any expression; only a plain (dotted) name is a placeholder.
  // A shell parameter may carry an operator such as ":-default" after its name.
  if (syntax == S::ecmascript_template && name_end != content.end) return no_placeholder();
  return placeholder({.end = close + 1, .key = ByteRange{content.start, name_end}});
}

// Unlike a template expression, the key is the whole trimmed expression, whatever it holds:
// "\(count + 1)" has the key "count + 1". The closing parenthesis comes from the bracket scan, so
// nested calls stay inside.
Recognised recognise_swift_interpolation(ScanContext& context, std::size_t at) {
  const std::string_view text = context.text;
  const std::size_t paren = at + 1;
  if (paren >= text.size() || text[paren] != '(') return no_placeholder();
  const auto closed = context.brackets(paren, paren, '(', ')');
  if (!closed) return no_placeholder();
  const std::size_t close = *closed;
  const ByteRange expression = text::trim_unicode_white_space(text, paren + 1, close);
  if (expression.start == expression.end) return no_placeholder();
  return placeholder({.end = close + 1, .key = expression});
}

// Skips parameters up to the first other character, which must be a letter or an opening bracket.
// In "~10,2F" the scan passes "10,2" and stops at "F", a float. "~%" and "~~" take no argument and
// are refused, as is a text that ends within the parameters. No key is set, since a directive
// writes none.
Recognised recognise_directive(ScanContext& context, std::size_t at) {
  const std::string_view text = context.text;
  std::size_t i = at + 1;
  while (i < text.size() && (is_ascii_digit(static_cast<unsigned char>(text[i])) ||
                             kDirectiveParameters.contains(text[i]))) {
    ++i;
  }
  if (i >= text.size()) return no_placeholder();
  const char directive = text[i];
  if (!is_ascii_letter(static_cast<unsigned char>(directive)) &&
      !kBracketDirectives.contains(directive)) {
    return no_placeholder();
  }
  return placeholder({.end = i + 1, .value_type = directive_value_type(directive)});
}

}  // namespace pavix::placeholder
