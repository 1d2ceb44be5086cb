#include "placeholder/gettext_format.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

#include "placeholder/detect.hpp"
#include "placeholder/text_routines.hpp"
#include "placeholder/written_form.hpp"

namespace pavix::placeholder {
namespace {

using S = PlaceholderSyntax;

constexpr std::string_view kAnyKind = "any";
constexpr std::string_view kStarKind = "d";  // the int a "*" width or precision takes

// The class of a conversion among classes of conversions gettext takes alike ("d" and "i";
// "o", "u", "x" and "X"; ...): the first conversion of its class, or the conversion itself.
char conversion_class(char conversion, std::initializer_list<std::string_view> classes) {
  for (std::string_view members : classes)
    if (members.find(conversion) != std::string_view::npos) return members.front();
  return conversion;
}

// A C directive's type as gettext compares them: its size ("hh", "l", "ll" or "q", "j", "z",
// "t", "L", or an <inttypes.h> macro's width) and its conversion, signed integers ("d", "i")
// alike, unsigned ones ("o", "u", "x", "X") alike, and floating ones alike.
GettextKind c_kind(std::string_view directive) {
  if (const std::size_t macro = directive.find("<PRI"); macro != std::string_view::npos) {
    const char conversion = conversion_class(directive[macro + 4], {"di", "ouxX"});
    return conversion + std::string(directive.substr(macro + 5, directive.size() - macro - 6));
  }
  std::size_t at = directive.size() - 1;
  const char conversion = directive[at];
  if (conversion == 'C') return "lc";
  if (conversion == 'S') return "ls";
  while (at > 0 && std::string_view("hlqjztL").find(directive[at - 1]) != std::string_view::npos)
    --at;
  std::string size(directive.substr(at, directive.size() - 1 - at));
  if (size == "q") size = "ll";
  return size + conversion_class(conversion, {"di", "ouxX", "eEfFgGaA"});
}

char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

GettextKind kind_of(const PlaceholderOccurrence& found) {
  const std::string_view directive = found.original_text;
  const char conversion = directive.back();
  switch (found.syntax) {
    case S::c_printf:
    case S::objective_c_printf:
      return c_kind(directive);
    case S::python_percent: {
      const char kind = conversion_class(conversion, {"sr", "diouxX", "eEfgG"});
      return kind == 's' ? std::string(kAnyKind) : std::string(1, kind);
    }
    case S::librep:
      return std::string(1, conversion_class(conversion, {"dxXo"}));
    case S::object_pascal:
      // Its conversions are read whatever their case: "%S" is "%s".
      return std::string(1, conversion_class(ascii_lower(conversion), {"dux", "efgnm"}));
    default:
      return std::string(value_type_name(found.value_type));
  }
}

// The conversions gettext reads in each format; a placeholder read with another makes no
// valid format string for msgfmt.
std::string_view gettext_conversions(S syntax) {
  switch (syntax) {
    case S::c_printf:
      return "diouxXeEfFgGaAcCsSpn>";  // ">" ends an <inttypes.h> macro
    case S::objective_c_printf:
      return "diouxXeEfFgGaAcCsSpn>@";
    case S::python_percent:
      return "diouxXeEfgGcrs";
    case S::php_printf:
      return "bcdeEfFgGosuxX";
    case S::javascript_printf:
      return "bcdfjosxX";
    case S::librep:
      return "dxXocsS";
    case S::object_pascal:
      return "dDuUxXeEfFgGnNmMsSpP";
    default:
      return {};
  }
}

bool all_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// A Python brace format string as gettext reads it. A field is "{", a name (an identifier or
// a number), ".attribute" and "[index]" parts, an optional ":" format spec, and "}"; "{{" and
// "}}" are braces and a "}" outside a field is text. The argument is the field as written
// ("name:>8" and "name" are two), so a translation takes the msgid's fields spelled alike. A
// conversion ("!r") makes no format string gettext reads, and neither does a field without a
// name ("{}").
class BraceReader {
 public:
  explicit BraceReader(std::string_view text) : text_(text) {}

  GettextArguments read() {
    GettextArguments found;
    while (at_ < text_.size() && found.valid) {
      const char c = text_[at_];
      if ((c == '{' || c == '}') && at_ + 1 < text_.size() && text_[at_ + 1] == c) {
        at_ += 2;
      } else if (c == '{') {
        const std::size_t start = ++at_;
        if (field(true)) {
          found.named.emplace(std::string(text_.substr(start, at_ - 1 - start)), std::string());
        } else {
          found.valid = false;
        }
      } else {
        ++at_;
      }
    }
    return found;
  }

 private:
  bool next_is(char c) const { return at_ < text_.size() && text_[at_] == c; }
  bool next_in(std::string_view set) const {
    return at_ < text_.size() && set.find(text_[at_]) != std::string_view::npos;
  }
  void skip_digits() {
    while (at_ < text_.size() && is_digit(text_[at_])) ++at_;
  }

  // An identifier or a number.
  bool name() {
    if (at_ >= text_.size()) return false;
    if (is_digit(text_[at_])) {
      skip_digits();
      return at_ >= text_.size() || !(is_letter(text_[at_]) || text_[at_] == '_');
    }
    if (!is_letter(text_[at_]) && text_[at_] != '_') return false;
    while (at_ < text_.size() &&
           (is_letter(text_[at_]) || is_digit(text_[at_]) || text_[at_] == '_'))
      ++at_;
    return true;
  }

  // After a field's "{": its name and parts, a format specifier where `outer`, and its "}".
  bool field(bool outer) {
    if (!name()) return false;
    while (next_is('.') || next_is('[')) {
      if (text_[at_++] == '.') {
        if (!name()) return false;
      } else {
        const std::size_t close = text_.find(']', at_);
        if (close == std::string_view::npos) return false;
        at_ = close + 1;
      }
    }
    if (outer && next_is(':')) {
      ++at_;
      if (next_is('{')) {
        ++at_;
        if (!field(false)) return false;  // a specifier from an argument: "{name:{width}}"
      } else {
        standard_spec();
      }
    }
    if (!next_is('}')) return false;
    ++at_;
    return true;
  }

  // [[fill]align][sign][#][0][width][.precision][type]
  void standard_spec() {
    constexpr std::string_view align = "<>=^";
    if (at_ + 1 < text_.size() && text_[at_] != '{' &&
        align.find(text_[at_ + 1]) != std::string_view::npos) {
      at_ += 2;
    } else if (next_in(align)) {
      ++at_;
    }
    if (next_in("+- ")) ++at_;
    if (next_is('#')) ++at_;
    if (next_is('0')) ++at_;
    skip_digits();
    if (next_is('.')) {
      ++at_;
      skip_digits();
    }
    if (next_in("bcdeEfFgGnoxX%")) ++at_;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

// Keeps the argument `key` of kind `kind`; one taken before in another way makes the string
// no format msgfmt reads.
template <typename Key>
void take(std::map<Key, GettextKind>& taken, Key key, GettextKind kind, GettextArguments& found) {
  const auto [at, added] = taken.emplace(std::move(key), kind);
  if (!added && at->second != kind) found.valid = false;
}

std::optional<std::size_t> decimal(std::string_view digits) {
  std::size_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return number;
}

// The "*" of an Object Pascal directive's width and precision ("%1:-*.*d" has two); none
// where they are not a width and a precision gettext reads (each digits or one "*").
std::optional<std::size_t> pascal_stars(std::string_view directive) {
  std::size_t at = 1;
  const std::size_t digits = directive.find_first_not_of("0123456789", at);
  if (digits != std::string_view::npos && digits > at && directive[digits] == ':') at = digits + 1;
  if (at < directive.size() && directive[at] == '-') ++at;
  std::size_t stars = 0;
  // The width, then the precision after its ".".
  for (const bool precision : {false, true}) {
    if (precision) {
      if (at >= directive.size() - 1 || directive[at] != '.') break;
      ++at;
    }
    const std::size_t start = at;
    if (directive[at] == '*') {
      ++stars;
      ++at;
    } else {
      while (is_digit(directive[at])) ++at;
    }
    if (precision && at == start) return std::nullopt;  // "%.d" has no precision
  }
  if (at != directive.size() - 1) return std::nullopt;
  return stars;
}

// A librep format string as msgfmt reads it: "%%", or "%", an argument number "n$" (from 1)
// or none, the flags "-^0+ ", a width, a precision ".n" and one of the conversions "dxXocsS"
// ("x", "X" and "o" take what "d" takes). A keyless directive takes the argument after the
// one the directive before it took, so "%2$d %s" takes arguments 2 and 3 and numbered and
// keyless directives mix freely. Any other "%" makes no format string.
GettextArguments librep_arguments(std::string_view text) {
  GettextArguments found;
  std::size_t next = 0;  // the argument (from 0) a keyless directive takes
  for (std::size_t at = text.find('%'); at != std::string_view::npos && found.valid;
       at = text.find('%', at)) {
    ++at;
    if (at < text.size() && text[at] == '%') {
      ++at;
      continue;
    }
    std::size_t place = next;
    const std::size_t digits = text.find_first_not_of("0123456789", at);
    if (digits != std::string_view::npos && digits > at && text[digits] == '$') {
      const std::optional<std::size_t> number = decimal(text.substr(at, digits - at));
      if (!number || *number == 0) {
        found.valid = false;  // "%0$d" names no argument
        break;
      }
      place = *number - 1;
      at = digits + 1;
    }
    while (at < text.size() && std::string_view("-^0+ ").find(text[at]) != std::string_view::npos)
      ++at;
    while (at < text.size() && is_digit(text[at])) ++at;
    if (at < text.size() && text[at] == '.') {
      ++at;
      while (at < text.size() && is_digit(text[at])) ++at;
    }
    if (at >= text.size() || std::string_view("dxXocsS").find(text[at]) == std::string_view::npos) {
      found.valid = false;
      break;
    }
    take(found.placed, place, GettextKind(1, conversion_class(text[at], {"dxXo"})), found);
    next = place + 1;
    ++at;
  }
  return found;
}

}  // namespace

bool gettext_reads(PlaceholderSyntax syntax) {
  return syntax == S::python_brace || !gettext_conversions(syntax).empty();
}

GettextArguments gettext_arguments(std::string_view text, PlaceholderSyntax syntax) {
  if (syntax == S::python_brace) return BraceReader(text).read();
  if (syntax == S::librep) return librep_arguments(text);
  GettextArguments found;
  if (text.find('%') == std::string_view::npos) return found;
  PlaceholderOptions options;
  options.syntaxes = {syntax};
  options.auto_detect = false;
  // An entry's texts are bounded by the entry limits, not by those of a projection.
  options.max_input_bytes = options.max_occurrences = std::numeric_limits<std::uint64_t>::max();
  const bool pascal = syntax == S::object_pascal;
  bool numbered = false;
  std::size_t next_place = 0;
  std::size_t covered = 0;  // where the text after the last placeholder starts
  // glibc's "%m" ("%3$m" too) prints the error of errno and takes no argument.
  const bool errno_directive = syntax == S::c_printf || syntax == S::objective_c_printf;
  const auto errno_end = [&](std::size_t at, std::size_t end) -> std::size_t {
    std::size_t next = at + 1;
    const std::size_t digits = text.find_first_not_of("0123456789", next);
    if (digits != std::string_view::npos && digits > next && text[digits] == '$') next = digits + 1;
    return errno_directive && next < end && text[next] == 'm' ? next : 0;
  };
  const auto plain_text_is_valid = [&](std::size_t end) {
    // A "%" outside the placeholders is gettext's "%%" or "%m", or a directive it cannot read.
    for (std::size_t at = covered; at < end; ++at) {
      if (text[at] != '%') continue;
      if (at + 1 < end && text[at + 1] == '%') {
        ++at;
      } else if (const std::size_t last = errno_end(at, end)) {
        at = last;
      } else {
        return false;
      }
    }
    return true;
  };
  const std::string_view conversions = gettext_conversions(syntax);
  // A directive msgfmt does not take. Python's and Object Pascal's are all the engine reads
  // and more ("%a", "%F"; "%5*d"), so there it makes no format string; elsewhere what msgfmt
  // makes of it is not known.
  const auto unreadable = [&] {
    if (syntax == S::python_percent || pascal) {
      found.valid = false;
    } else {
      found.unread = true;
    }
  };
  for (const auto& occurrence : detect_placeholders_in_text(text, options)) {
    if (!plain_text_is_valid(occurrence.start_byte)) unreadable();
    covered = occurrence.end_byte;
    const std::string& directive = occurrence.original_text;
    if (conversions.find(directive.back()) == std::string_view::npos) unreadable();
    GettextKind kind = kind_of(occurrence);
    if (pascal) {
      // Object Pascal, as gettext reads it: "%1:s" takes argument 1, and each keyless
      // directive the next of those the keyless ones take ("%1:s %s" takes argument 0 twice);
      // numbered and keyless directives mix. A "*" width or precision takes an integer, the
      // next of those the keyless directives take, before the directive's own argument
      // ("%1:*d" takes arguments 0 and 1).
      const std::optional<std::size_t> stars = pascal_stars(directive);
      if (!stars) unreadable();
      for (std::size_t star = 0; star < stars.value_or(0); ++star)
        take(found.placed, next_place++, GettextKind(kStarKind), found);
      if (!occurrence.key_start_byte) {
        take(found.placed, next_place++, std::move(kind), found);
      } else if (const auto number = decimal(occurrence.key)) {
        take(found.placed, *number, std::move(kind), found);
      } else {
        found.valid = false;
      }
      continue;
    }
    // A "*" width or precision takes an int of its own, before the directive's argument: the
    // next one ("*"), or the one it numbers ("*2$").
    for (const auto& star : printf_stars(syntax, directive)) {
      if (!star.number) {
        take(found.placed, next_place++, GettextKind(kStarKind), found);
        continue;
      }
      numbered = true;
      if (*star.number == 0) {
        found.valid = false;  // "*0$" names no argument
        continue;
      }
      take(found.placed, static_cast<std::size_t>(*star.number - 1), GettextKind(kStarKind), found);
    }
    if (!occurrence.key_start_byte) {
      take(found.placed, next_place++, std::move(kind), found);
    } else if (all_digits(occurrence.key)) {
      numbered = true;
      const auto number = decimal(occurrence.key);
      // "%0$s" names no argument.
      if (!number || *number == 0) {
        found.valid = false;
        continue;
      }
      take(found.placed, *number - 1, std::move(kind), found);
    } else {
      take(found.named, occurrence.key, std::move(kind), found);
    }
  }
  if (!plain_text_is_valid(text.size())) unreadable();
  found.mixed = numbered && next_place > 0;
  if (found.mixed) found.valid = false;
  if (!found.named.empty() && !found.placed.empty()) found.valid = false;
  // Numbered arguments leave none out: "%3$s" without "%2$s" is refused. Object Pascal's
  // "%1:s" alone is not: its missing argument is simply not used.
  if (!pascal && !found.placed.empty() && found.placed.rbegin()->first + 1 != found.placed.size())
    found.valid = false;
  return found;
}

bool gettext_fits(const GettextArguments& original, const GettextArguments& translation,
                  bool strict, PlaceholderSyntax syntax) {
  const auto same_kind = [&](const GettextKind& a, const GettextKind& b) {
    return a == b || (!strict && (a == kAnyKind || b == kAnyKind));
  };
  // A mapping of names against a tuple of places.
  if ((!original.named.empty() && !translation.placed.empty()) ||
      (!original.placed.empty() && !translation.named.empty()))
    return false;
  for (const auto& [name, kind] : translation.named) {
    const auto found = original.named.find(name);
    if (found == original.named.end() || !same_kind(found->second, kind)) return false;
  }
  if (strict && translation.named.size() != original.named.size()) return false;
  // Python reads its tuple whole: no place may be left out even where names may.
  const bool all_places = strict || syntax == S::python_percent;
  if (all_places ? translation.placed.size() != original.placed.size()
                 : translation.placed.size() > original.placed.size())
    return false;
  for (const auto& [place, kind] : translation.placed) {
    const auto found = original.placed.find(place);
    if (found == original.placed.end() || !same_kind(found->second, kind)) return false;
  }
  return true;
}

GettextKind gettext_kind(const PlaceholderOccurrence& occurrence) {
  if (occurrence.original_text.empty() || !gettext_reads(occurrence.syntax) ||
      occurrence.syntax == S::python_brace)
    return conversion_type(occurrence.syntax, occurrence.original_text);
  return kind_of(occurrence);
}

}  // namespace pavix::placeholder
