// Recognisers of the placeholders that begin with "%": printf conversions of many
// languages, Object Pascal, compiler diagnostics, boost and the Qt-style numbered forms.
#include <string_view>

#include "placeholder/byte_set.hpp"
#include "placeholder/date_directives.hpp"
#include "placeholder/recognisers.hpp"
#include "placeholder/text_routines.hpp"

namespace pavix::placeholder {
namespace {

using S = PlaceholderSyntax;
using V = PlaceholderValueType;

constexpr ByteSet kCommonConversions("ACEFGSTXabcdefgiopqstuvx");
// A subset of the common letters, without "T", "b", "q", "t" and "v", used whenever syntaxes are
// detected automatically.
constexpr ByteSet kAutomaticConversions("ACEFGSXacdefgiopsux");
constexpr ByteSet kCConversions("ACEFGSTXabcdefgiopqstuvxn");
constexpr ByteSet kObjectiveCConversions("@ACEFGSXacdefgiopsuxn");
constexpr ByteSet kPythonConversions("EFGXacdefgiorsux");
constexpr ByteSet kJavaScriptConversions("Xbcdfjosx");
constexpr ByteSet kGoConversions("EFGOTUXbcdefgopqstvx");
constexpr ByteSet kShellConversions("AEFGXacdefgiosux");
constexpr ByteSet kLuaConversions("EGXcdefgioqsux");
constexpr ByteSet kModula2Conversions("cdsux");
constexpr ByteSet kLibrepConversions("SXcdosx");
// Object Pascal reads its conversions whatever their case.
constexpr ByteSet kObjectPascalConversions("DEFGMNPSUXdefgmnpsux");
constexpr ByteSet kGccDirectives("'<>@ACDEFHILOPQRSTVXZcdefioprsuvx{}");
constexpr ByteSet kGccMarkupDirectives("'<>Rr{}");
constexpr ByteSet kGfcDirectives("CLcdisu");

// Asked only about a character that is_skipped has turned down, so a letter in these sets that
// also counts as a length letter for the syntax never ends a placeholder. Automatic detection uses
// its own narrow set whatever the syntax.
bool is_conversion(PlaceholderSyntax syntax, bool automatic, char c) {
  if (automatic) return kAutomaticConversions.contains(c);
  switch (syntax) {
    case S::c_printf:
    case S::cxx_printf:
      return kCConversions.contains(c);
    case S::objective_c_printf:
      return kObjectiveCConversions.contains(c);
    case S::python_percent:
      return kPythonConversions.contains(c);
    case S::javascript_printf:
      return kJavaScriptConversions.contains(c);
    case S::go_format:
      return kGoConversions.contains(c);
    case S::shell_printf:
      return kShellConversions.contains(c);
    case S::lua_printf:
      return kLuaConversions.contains(c);
    case S::modula2_printf:
      return kModula2Conversions.contains(c);
    case S::librep:
      return kLibrepConversions.contains(c);
    case S::d_format:
    case S::ocaml_printf:
      return c == '@' || is_ascii_letter(static_cast<unsigned char>(c));
    default:
      return kCommonConversions.contains(c);
  }
}

// Syntaxes for which "t" is a conversion rather than a length letter.
bool t_is_conversion(PlaceholderSyntax syntax) {
  // Elsewhere "t" is passed over, so C's "%td" ends at the "d", while Java's "%tY" ends its scan
  // at the "t".
  return syntax == S::java_formatter || syntax == S::go_format || syntax == S::lua_printf ||
         syntax == S::d_format || syntax == S::ocaml_printf;
}

// Flags, width, precision and length letters that may stand between "%" and the conversion.
bool is_skipped(PlaceholderSyntax syntax, bool automatic, char c) {
  // Each character is judged alone: neither the order nor the number of flags, width digits and
  // length letters is checked.
  switch (c) {
    case '#':
    case '\'':
    case '+':
    case '-':
    case 'I':
    case '$':
    case '*':
    case '.':
    case 'L':
    case 'h':
    case 'l':
    case 'z':
      return true;
    case 'j':
      // "%j" is JavaScript's JSON conversion, not a length letter there.
      return syntax != S::javascript_printf;
    case 't':
      return !t_is_conversion(syntax);
    case '<':
      return syntax == S::java_formatter;
    case '^':
      return syntax == S::librep;  // librep's upper-case flag
    case ' ':
      // A blank is a printf flag, but in automatic detection it would turn "50% done" into a
      // placeholder "% d", so there it ends the attempt.
      return !automatic;
    default:
      return is_ascii_digit(static_cast<unsigned char>(c));
  }
}

// Syntaxes whose catalogues write the <inttypes.h> macros as gettext does: "%<PRIu64>" for
// the program's `"%" PRIu64`.
bool reads_inttypes_macros(PlaceholderSyntax syntax) {
  return syntax == S::c_printf || syntax == S::objective_c_printf || syntax == S::cxx_printf;
}

// Where the macro at `at` ends, or npos: "<PRI", a conversion of "diouxX", then "MAX", "PTR"
// or an optional "LEAST" or "FAST" before 8, 16, 32 or 64, and ">".
std::size_t inttypes_macro_end(std::string_view text, std::size_t at) {
  std::string_view rest = text.substr(at);
  // The size test comes before rest[4] is read, which keeps a text ending in "<PRI" within bounds.
  if (!rest.starts_with("<PRI") || rest.size() < 5 ||
      std::string_view("diouxX").find(rest[4]) == std::string_view::npos)
    return std::string_view::npos;
  rest.remove_prefix(5);
  if (!rest.starts_with("MAX") && !rest.starts_with("PTR")) {
    if (rest.starts_with("LEAST")) {
      rest.remove_prefix(5);
    } else if (rest.starts_with("FAST")) {
      rest.remove_prefix(4);
    }
    // Only 8 is a one-digit width; anything else must be one of the three two-digit ones.
    const std::size_t width = rest.starts_with('8') ? 1 : 2;
    if (width == 2 && !rest.starts_with("16") && !rest.starts_with("32") && !rest.starts_with("64"))
      return std::string_view::npos;
    rest.remove_prefix(width);
  } else {
    rest.remove_prefix(3);
  }
  if (!rest.starts_with('>')) return std::string_view::npos;
  // `rest` now begins at the ">", so its size gives that position counted from the end of the
  // text. For "%<PRId64>", 9 bytes long, one byte is left and the result is 9, just past the ">".
  return text.size() - rest.size() + 1;
}

// Returns `from` itself when no digit stands there; callers compare the two to tell an empty run.
std::size_t digits_end(std::string_view text, std::size_t from) {
  while (from < text.size() && is_ascii_digit(static_cast<unsigned char>(text[from]))) ++from;
  return from;
}

// The named and indexed forms that replace the positional index: %(name) %<name> %[2].
struct NamedForm {
  // Set as soon as the opener belongs to the syntax. With `valid` still false, the form is
  // unclosed or its key is refused, and the caller gives up instead of reading the opener as
  // something else.
  bool present = false;
  bool valid = false;
  ByteRange key{};
  // Where flags, width and conversion go on, just past the closer.
  std::size_t rest = 0;
};

NamedForm named_form(ScanContext& context, std::size_t q, PlaceholderSyntax syntax) {
  const std::string_view text = context.text;
  NextByteSearch* closer = nullptr;
  const char opener = text[q];
  if (syntax == S::python_percent && opener == '(') closer = &context.next_paren;
  if (syntax == S::ruby_format && opener == '<') closer = &context.next_angle;
  if (syntax == S::go_format && opener == '[') closer = &context.next_square;
  if (!closer) return {};
  NamedForm form{.present = true};
  const std::size_t close = closer->find(text, q + 1);
  if (close == std::string_view::npos) return form;
  // Go's brackets must hold digits right up to the closer, while the other two forms take a name
  // that passes the shared key test.
  if (opener == '[') {
    if (digits_end(text, q + 1) != close) return form;
  } else if (!passes_key_test(text, q + 1, close)) {
    return form;
  }
  form.valid = true;
  form.key = {q + 1, close};
  form.rest = close + 1;
  return form;
}

}  // namespace

// Tries the forms from the most specific to the least: a date directive, Ruby's braces, then a
// named key or a numbered index followed by the scan to the conversion letter. `at` is the offset
// of the "%", and the returned end is an offset into the whole text. "%%" finds no conversion and
// so gives no placeholder.
Recognised recognise_printf(ScanContext& context, std::size_t at, PlaceholderSyntax syntax) {
  const std::string_view text = context.text;
  const bool automatic = context.options.auto_detect;
  const std::size_t q = at + 1;
  if (q >= text.size()) return no_placeholder();

  // In a date format every directive is a placeholder of its own; what is none ("%(n)s",
  // "%5.2f") is read as printf.
  if (context.date_format()) {
    if (const std::size_t end = date_directive_end(text, at); end != 0) {
      return placeholder({.end = end, .value_type = V::date});
    }
  }

  // Ruby's "%{name}" is complete without a conversion.
  if (syntax == S::ruby_format && text[q] == '{') {
    // A brace form that is unclosed or badly named falls through and is refused below, since "{"
    // is neither skipped nor a conversion.
    const std::size_t close = context.next_brace.find(text, q + 1);
    if (close != std::string_view::npos && passes_key_test(text, q + 1, close)) {
      return placeholder({.end = close + 1, .key = ByteRange{q + 1, close}});
    }
  }

  std::optional<ByteRange> key;
  std::size_t i = q;
  const NamedForm form = named_form(context, q, syntax);
  if (form.present) {
    if (!form.valid) return no_placeholder();
    key = form.key;
    i = form.rest;
  } else {
    const std::size_t index_end = digits_end(text, q);
    // Digits are an index only when "$" follows. In "%2$s" the key is "2"; in "%5d" the digits are
    // a width, so `i` stays put and the loop passes over them.
    if (index_end > q && index_end < text.size() && text[index_end] == '$') {
      key = ByteRange{q, index_end};
      i = index_end + 1;
    }
  }

  // Walks to the first character that is not skipped, which must be a conversion. In "%-10.2f"
  // offsets 1 to 5 are skipped and "f" at 6 gives the end 7. A text that runs out first holds no
  // placeholder.
  for (; i < text.size(); ++i) {
    const char c = text[i];
    // Must come before the tests below, which would refuse "<" for these syntaxes. An index or
    // flags already read are kept, so "%1$<PRIu64>" has the key "1".
    if (c == '<' && reads_inttypes_macros(syntax)) {
      const std::size_t end = inttypes_macro_end(text, i);
      if (end == std::string_view::npos) return no_placeholder();
      return placeholder({.end = end, .key = key, .value_type = V::integer});
    }
    if (is_skipped(syntax, automatic, c)) continue;
    if (!is_conversion(syntax, automatic, c)) return no_placeholder();
    std::size_t end = i + 1;
    // Date and time conversions such as "%tY" carry one more letter.
    if ((c == 't' || c == 'T') && end < text.size() &&
        is_ascii_letter(static_cast<unsigned char>(text[end]))) {
      ++end;
    }
    return placeholder({.end = end, .key = key, .value_type = conversion_value_type(c)});
  }
  return no_placeholder();
}

// Here the index ends with ":" instead of "$". "%1:-8.2f" gives the key "1", then passes the minus
// and "8.2", and ends after the "f" at 8.
Recognised recognise_object_pascal(ScanContext& context, std::size_t at) {
  const std::string_view text = context.text;
  std::optional<ByteRange> key;
  std::size_t i = at + 1;
  const std::size_t index_end = digits_end(text, i);
  if (index_end > i && index_end < text.size() && text[index_end] == ':') {
    key = ByteRange{i, index_end};
    i = index_end + 1;
  }
  if (i < text.size() && text[i] == '-') ++i;
  while (i < text.size() && (is_ascii_digit(static_cast<unsigned char>(text[i])) ||
                             text[i] == '*' || text[i] == '.')) {
    ++i;
  }
  if (i >= text.size() || !kObjectPascalConversions.contains(text[i])) {
    return no_placeholder();
  }
  // Folded to lower case so that "%D" and "%d" get the same value type.
  const char conversion =
      text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
  return placeholder({.end = i + 1, .key = key, .value_type = conversion_value_type(conversion)});
}

Recognised recognise_compiler(ScanContext& context, std::size_t at, PlaceholderSyntax syntax) {
  const std::string_view text = context.text;
  std::size_t i = at + 1;
  const auto next_is = [&](char c) { return i < text.size() && text[i] == c; };
  // "%2$s" numbers its argument.
  std::optional<ByteRange> key;
  if (const std::size_t end = digits_end(text, i);
      end > i && end < text.size() && text[end] == '$') {
    key = ByteRange{i, end};
    i = end + 1;
  }
  // This syntax takes at most one "l" before its directive and none of the modifiers or flags
  // below.
  if (syntax == S::gfc_internal) {
    if (next_is('l')) ++i;
    if (i >= text.size() || !kGfcDirectives.contains(text[i])) {
      return no_placeholder();
    }
    return placeholder({.end = i + 1, .key = key, .value_type = conversion_value_type(text[i])});
  }
  if (next_is('l')) {
    ++i;
    if (next_is('l')) ++i;
  } else if (next_is('t') || next_is('w') || next_is('z')) {
    ++i;
  }
  // Each flag is taken at most once and in this order: "%q+D" is read to its end, whereas "%+qD"
  // stops at the "q" and is refused.
  for (char flag : {'q', '+', '#'}) {
    if (next_is(flag)) ++i;
  }
  // Steps over ".*" so that the "s" is checked as the directive; a "." in any other place is
  // refused. `i` never passes the text's size, which substr requires.
  if (text.substr(i, 3) == ".*s") i += 2;
  if (i >= text.size() || !kGccDirectives.contains(text[i])) {
    return no_placeholder();
  }
  const char directive = text[i];
  // Quoting and colour directives shape the message rather than insert a value.
  const bool markup = kGccMarkupDirectives.contains(directive);
  return placeholder({.end = i + 1,
                      .key = markup ? std::nullopt : key,
                      .role = markup ? PlaceholderRole::markup : PlaceholderRole::value,
                      .value_type = conversion_value_type(directive)});
}

Recognised recognise_boost(ScanContext& context, std::size_t at) {
  const std::string_view text = context.text;
  const std::size_t end = digits_end(text, at + 1);
  // Needs at least one digit and the closing "%": "%1%" ends at 3 with the key "1", and "%%" is
  // refused.
  if (end == at + 1 || end >= text.size() || text[end] != '%') return no_placeholder();
  return placeholder({.end = end + 1, .key = ByteRange{at + 1, end}});
}

Recognised recognise_qt(ScanContext& context, std::size_t at, PlaceholderSyntax syntax) {
  const std::string_view text = context.text;
  std::size_t i = at + 1;
  if (syntax == S::smalltalk || syntax == S::ycp) {
    // These two syntaxes take exactly one digit from 1 to 9, so "%12" is the placeholder "%1"
    // followed by a literal "2".
    if (i >= text.size() || text[i] < '1' || text[i] > '9') return no_placeholder();
    return placeholder({.end = i + 1, .key = ByteRange{i, i + 1}});
  }
  // The "L" belongs to the placeholder but not to its key: "%L1" and "%1" both have the key "1".
  if (i < text.size() && text[i] == 'L') ++i;
  // The "n" itself becomes the key. In this syntax, numbered forms still go on to the digits
  // below.
  if (syntax == S::qt_plural && i < text.size() && text[i] == 'n') {
    return placeholder({.end = i + 1,
                        .key = ByteRange{i, i + 1},
                        .role = PlaceholderRole::selector,
                        .value_type = V::count});
  }
  const std::size_t end = digits_end(text, i);
  if (end == i) return no_placeholder();
  return placeholder({.end = end, .key = ByteRange{i, end}});
}

}  // namespace pavix::placeholder
