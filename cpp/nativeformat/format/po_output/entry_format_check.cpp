#include "po_output/entry_format_check.hpp"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "pavix/common/error_table.hpp"
#include "placeholder/catalogue.hpp"
#include "placeholder/detect.hpp"
#include "placeholder/written_form.hpp"

namespace pavix::po_output {
namespace {

using placeholder::PlaceholderSyntax;

// What an argument is converted to, as far as msgfmt tells conversions apart; "any" fits
// every conversion where msgfmt is lenient (Python's %s, %r and %a).
using ArgumentKind = std::string;
constexpr std::string_view kAnyKind = "any";
constexpr std::string_view kStarKind = "d";  // the int a "*" width or precision takes

// A C directive's type as gettext compares them: its size ("hh", "l", "ll" or "q", "j", "z",
// "t", "L", or an <inttypes.h> macro's width) and its conversion, signed integers ("d", "i")
// alike, unsigned ones ("o", "u", "x", "X") alike, and floating ones alike.
// The class of a conversion among classes of conversions gettext takes alike ("d" and "i";
// "o", "u", "x" and "X"; ...): the first conversion of its class, or the conversion itself.
char conversion_class(char conversion, std::initializer_list<std::string_view> classes) {
  for (std::string_view members : classes)
    if (members.find(conversion) != std::string_view::npos) return members.front();
  return conversion;
}

ArgumentKind c_kind(std::string_view directive) {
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

ArgumentKind kind_of(PlaceholderSyntax syntax, const placeholder::PlaceholderOccurrence& found) {
  const std::string& directive = found.original_text;
  switch (syntax) {
    case PlaceholderSyntax::c_printf:
    case PlaceholderSyntax::objective_c_printf:
      return c_kind(directive);
    case PlaceholderSyntax::python_percent: {
      const char conversion = conversion_class(directive.back(), {"sr", "diouxX", "eEfgG"});
      return conversion == 's' ? std::string(kAnyKind) : std::string(1, conversion);
    }
    default:
      return std::string(placeholder::value_type_name(found.value_type));
  }
}

// The arguments a format string takes: by name, or by place (from 0).
struct Arguments {
  bool valid = true;   // a format string msgfmt reads, as far as the engine reads it
  bool mixed = false;  // invalid because it numbers some directives and not others
  // A "%" the engine reads no directive at, or one msgfmt does not take: what msgfmt makes
  // of the text is not known.
  bool unread = false;
  std::map<std::string, ArgumentKind> named;
  std::map<std::size_t, ArgumentKind> placed;
};

// The conversions gettext reads in each format; a placeholder the engine reads with another
// makes no valid format string for msgfmt.
std::string_view gettext_conversions(PlaceholderSyntax syntax) {
  switch (syntax) {
    case PlaceholderSyntax::c_printf:
      return "diouxXeEfFgGaAcCsSpn>";  // ">" ends an <inttypes.h> macro
    case PlaceholderSyntax::objective_c_printf:
      return "diouxXeEfFgGaAcCsSpn>@";
    case PlaceholderSyntax::python_percent:
      return "diouxXeEfgGcrs";
    case PlaceholderSyntax::php_printf:
      return "bcdeEfFgGosuxX";
    case PlaceholderSyntax::javascript_printf:
      return "bcdfjosxX";
    default:
      return {};
  }
}

bool all_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_ascii_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_ascii_digit(char c) {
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

  Arguments read() {
    Arguments found;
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
    while (at_ < text_.size() && is_ascii_digit(text_[at_])) ++at_;
  }

  // An identifier or a number.
  bool name() {
    if (at_ >= text_.size()) return false;
    if (is_ascii_digit(text_[at_])) {
      skip_digits();
      return at_ >= text_.size() || !(is_ascii_letter(text_[at_]) || text_[at_] == '_');
    }
    if (!is_ascii_letter(text_[at_]) && text_[at_] != '_') return false;
    while (at_ < text_.size() &&
           (is_ascii_letter(text_[at_]) || is_ascii_digit(text_[at_]) || text_[at_] == '_'))
      ++at_;
    return true;
  }

  // After a field's "{": its name and parts, a format spec where `outer`, and its "}".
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
        if (!field(false)) return false;  // a spec taken from an argument: "{name:{width}}"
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

Arguments arguments_of(std::string_view text, PlaceholderSyntax syntax) {
  if (syntax == PlaceholderSyntax::python_brace) return BraceReader(text).read();
  Arguments found;
  if (text.find('%') == std::string_view::npos) return found;
  placeholder::PlaceholderOptions options;
  options.syntaxes = {syntax};
  options.auto_detect = false;
  // An entry's texts are bounded by the entry limits, not by those of a projection.
  options.max_input_bytes = options.max_occurrences = std::numeric_limits<std::uint64_t>::max();
  bool numbered = false;
  std::size_t next_place = 0;
  std::size_t covered = 0;  // where the text after the last placeholder starts
  const auto plain_text_is_valid = [&](std::size_t end) {
    // A "%" outside the placeholders is gettext's "%%" or a directive it cannot read.
    for (std::size_t at = covered; at < end; ++at) {
      if (text[at] != '%') continue;
      if (at + 1 >= end || text[at + 1] != '%') return false;
      ++at;
    }
    return true;
  };
  const std::string_view conversions = gettext_conversions(syntax);
  // A directive msgfmt does not take. Python's are all the engine reads and more ("%a", "%F"),
  // so there it makes no format string; elsewhere what msgfmt makes of it is not known.
  const auto unreadable = [&] {
    if (syntax == PlaceholderSyntax::python_percent) {
      found.valid = false;
    } else {
      found.unread = true;
    }
  };
  for (const auto& occurrence : placeholder::detect_placeholders_in_text(text, options)) {
    if (!plain_text_is_valid(occurrence.start_byte)) unreadable();
    covered = occurrence.end_byte;
    if (conversions.find(text[occurrence.end_byte - 1]) == std::string_view::npos) unreadable();
    ArgumentKind kind = kind_of(syntax, occurrence);
    // A "*" width or precision takes an int of its own, before the directive's argument: the
    // next one ("*"), or the one it numbers ("*2$").
    for (const auto& star : placeholder::printf_stars(syntax, occurrence.original_text)) {
      if (!star.number) {
        found.placed.emplace(next_place++, kStarKind);
        continue;
      }
      numbered = true;
      if (*star.number == 0) {
        found.valid = false;  // "*0$" names no argument
        continue;
      }
      found.placed.emplace(*star.number - 1, kStarKind);
    }
    if (!occurrence.key_start_byte) {
      found.placed.emplace(next_place++, std::move(kind));
    } else if (all_digits(occurrence.key)) {
      numbered = true;
      std::size_t number = 0;
      const std::string& key = occurrence.key;
      const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
      // "%0$s" names no argument.
      if (error != std::errc{} || number == 0) {
        found.valid = false;
        continue;
      }
      found.placed.emplace(number - 1, std::move(kind));
    } else {
      found.named.emplace(occurrence.key, std::move(kind));
    }
  }
  if (!plain_text_is_valid(text.size())) unreadable();
  found.mixed = numbered && next_place > 0;
  if (found.mixed) found.valid = false;
  if (!found.named.empty() && !found.placed.empty()) found.valid = false;
  // Numbered arguments leave none out: "%3$s" without "%2$s" is refused.
  if (!found.placed.empty() && found.placed.rbegin()->first + 1 != found.placed.size())
    found.valid = false;
  return found;
}

// Whether msgfmt takes `translation` for a translation of `original`: with `strict` it takes
// every argument, else it may leave some out; it takes no other, and each as the original
// converts it (where `strict`: where not, an argument of any kind fits every conversion).
bool fits(const Arguments& original, const Arguments& translation, bool strict,
          PlaceholderSyntax syntax) {
  const auto same_kind = [&](const ArgumentKind& a, const ArgumentKind& b) {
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
  const bool all_places = strict || syntax == PlaceholderSyntax::python_percent;
  if (all_places ? translation.placed.size() != original.placed.size()
                 : translation.placed.size() > original.placed.size())
    return false;
  for (const auto& [place, kind] : translation.placed) {
    const auto found = original.placed.find(place);
    if (found == original.placed.end() || !same_kind(found->second, kind)) return false;
  }
  return true;
}

// The formats msgfmt checks the entry as, with the flag word that names each.
std::vector<std::pair<PlaceholderSyntax, std::string>> checked_formats(const PoEntry& entry) {
  std::vector<std::pair<PlaceholderSyntax, std::string>> formats;
  for (std::string_view flag : entry.flags) {
    if (flag.starts_with("possible-")) flag.remove_prefix(9);
    if (!flag.ends_with("-format") || flag.starts_with("no-")) continue;
    if (std::find(entry.flags.begin(), entry.flags.end(), "no-" + std::string(flag)) !=
        entry.flags.end())
      continue;
    const std::optional<PlaceholderSyntax> syntax = placeholder::gettext_flag_syntax(flag);
    if (!syntax) continue;
    switch (*syntax) {
      case PlaceholderSyntax::c_printf:
      case PlaceholderSyntax::objective_c_printf:
      case PlaceholderSyntax::python_percent:
      case PlaceholderSyntax::python_brace:
      case PlaceholderSyntax::javascript_printf:
      case PlaceholderSyntax::php_printf:
        formats.emplace_back(*syntax, std::string(flag));
        break;
      default:
        break;
    }
  }
  return formats;
}

bool is_translated(const PoEntry& entry) {
  if (!entry.msgid_plural.empty()) return is_translated_plural_entry(entry);
  return !entry.obsolete && !entry.msgid.empty() && !entry.msgstr.empty() &&
         std::find(entry.flags.begin(), entry.flags.end(), "fuzzy") == entry.flags.end();
}

}  // namespace

void check_po_entry_formats(const PoEntry& entry, const std::vector<bool>& often,
                            const PoFormUnitId& unit_of_form, MsgfmtRefusals& refusals) {
  if (!is_translated(entry)) return;
  const bool plural = !entry.msgid_plural.empty();
  const std::string_view original_name = plural ? "msgid_plural" : "msgid";
  for (const auto& [syntax, flag] : checked_formats(entry)) {
    const Arguments original = arguments_of(plural ? entry.msgid_plural : entry.msgid, syntax);
    // msgfmt checks no further where the text translated is no format string.
    if (!original.valid || original.unread) continue;
    const auto judge = [&](std::uint32_t form, std::string_view text, bool strict) {
      const Arguments translation = arguments_of(text, syntax);
      const std::string name = plural ? "msgstr[" + std::to_string(form) + "]" : "msgstr";
      if (translation.mixed) {
        refusals.refuse(entry, unit_of_form(form),
                        {ErrorCode::po_msgfmt_mixed_numbering,
                         error_text(ErrorCode::po_msgfmt_mixed_numbering, {name})});
        return;
      }
      if (translation.unread) return;
      if (!translation.valid || !fits(original, translation, strict, syntax)) {
        refusals.refuse(entry, unit_of_form(form),
                        {ErrorCode::po_msgfmt_format_arguments,
                         error_text(ErrorCode::po_msgfmt_format_arguments,
                                    {name, std::string(original_name), flag})});
      }
    };
    if (!plural) {
      judge(0, entry.msgstr, true);
      continue;
    }
    const bool several = entry.plural_forms.size() > 1;
    for (const auto& [form, text] : entry.plural_forms)
      judge(form, text, !several || (form < often.size() && often[form]));
  }
}

}  // namespace pavix::po_output
