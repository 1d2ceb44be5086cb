#include "placeholder/written_form.hpp"

#include <charconv>

#include "placeholder/text_routines.hpp"

namespace pavix::placeholder {
namespace {

using S = PlaceholderSyntax;

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!is_ascii_digit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::size_t digits_end(std::string_view text, std::size_t from) {
  while (from < text.size() && is_ascii_digit(static_cast<unsigned char>(text[from]))) ++from;
  return from;
}

// A printf placeholder taken apart: "%" [argument] flags [width] [.precision] conversion.
struct PrintfParts {
  std::string_view name;        // "(n)", "<n>" or "{n}" of the forms that name an argument
  std::string_view measure;     // width and precision, "" when none
  std::string_view conversion;  // length letters and conversion
};

PrintfParts printf_parts(PlaceholderSyntax syntax, std::string_view text) {
  PrintfParts parts;
  if (text.size() < 2 || text[0] != '%') {
    parts.conversion = text;
    return parts;
  }
  std::size_t i = 1;
  const auto closing = [&](char closer) {
    const std::size_t close = text.find(closer, i);
    return close == std::string_view::npos ? text.size() : close + 1;
  };
  const char opener = text[i];
  if ((opener == '(' && syntax == S::python_percent) ||
      (opener == '<' && syntax == S::ruby_format) || (opener == '{' && syntax == S::ruby_format)) {
    const std::size_t end = closing(opener == '(' ? ')' : opener == '<' ? '>' : '}');
    parts.name = text.substr(i, end - i);
    i = end;
  } else if (opener == '[' && syntax == S::go_format) {
    i = closing(']');  // "%[2]d" numbers its argument
  } else if (const std::size_t end = digits_end(text, i);
             end > i && end < text.size() && text[end] == '$') {
    i = end + 1;
  }
  // The flags of printf and of strftime ("_" and "^"); the last character is the conversion
  // even where it could be a flag: "%I" is a date's hour.
  while (i + 1 < text.size() &&
         std::string_view("-+ #0'I_^").find(text[i]) != std::string_view::npos) {
    ++i;
  }
  const std::size_t measure = i;
  const auto skip_count = [&] {
    if (i < text.size() && text[i] == '*') {
      ++i;
      const std::size_t end = digits_end(text, i);
      if (end > i && end < text.size() && text[end] == '$') i = end + 1;
    } else {
      i = digits_end(text, i);
    }
  };
  skip_count();
  if (i < text.size() && text[i] == '.') {
    ++i;
    skip_count();
  }
  parts.measure = text.substr(measure, i - measure);
  parts.conversion = text.substr(i);
  return parts;
}

// `text` without its first `key` after the opening character, and without white space when
// `drop_space`.
std::string without_key(std::string_view text, std::string_view key, bool drop_space) {
  std::string out(text);
  if (!key.empty()) {
    const std::size_t at = out.find(key, text.empty() ? 0 : 1);
    if (at != std::string::npos) out.erase(at, key.size());
  }
  if (drop_space) std::erase_if(out, [](char c) { return c == ' ' || c == '\t' || c == '\n'; });
  return out;
}

// "{0}" "{0,number}" "{0, choice, ...}": the argument's type and style as written; a choice
// is its type alone, its arms being text to translate.
std::string message_form(std::string_view key, std::string_view original) {
  std::string form = without_key(original, key, false);
  std::string spaceless = without_key(form, {}, true);
  if (spaceless.starts_with("{,choice")) return "{,choice}";
  return form;
}

}  // namespace

std::string_view entry_attribute(const unit::TagMapEntry& entry, std::string_view name) {
  for (const auto& [key, value] : entry.attributes) {
    if (key == name) return value;
  }
  return {};
}

std::optional<std::size_t> keyless_index(std::string_view key) {
  if (key.size() < 2 || key[0] != '@') return std::nullopt;
  std::size_t value = 0;
  auto [end, error] = std::from_chars(key.data() + 1, key.data() + key.size(), value);
  if (error != std::errc{} || end != key.data() + key.size()) return std::nullopt;
  return value;
}

std::optional<std::uint64_t> first_argument(PlaceholderFamily family) {
  switch (family) {
    case PlaceholderFamily::printf:
    case PlaceholderFamily::qt:
    case PlaceholderFamily::boost:
    case PlaceholderFamily::compiler:
      return 1;
    case PlaceholderFamily::brace:
    case PlaceholderFamily::message:
    case PlaceholderFamily::object_pascal:  // "%0:s"
      return 0;
    default:
      return std::nullopt;
  }
}

std::string conversion_type(PlaceholderSyntax syntax, std::string_view original) {
  if (syntax_family(syntax) == PlaceholderFamily::printf) {
    return std::string(printf_parts(syntax, original).conversion);
  }
  return plain_form(syntax, PlaceholderRole::value, {}, original);
}

std::vector<PrintfStar> printf_stars(PlaceholderSyntax syntax, std::string_view original) {
  std::vector<PrintfStar> stars;
  if (syntax_family(syntax) != PlaceholderFamily::printf) return stars;
  const std::string_view measure = printf_parts(syntax, original).measure;
  if (measure.empty()) return stars;
  const std::size_t from = static_cast<std::size_t>(measure.data() - original.data());
  for (std::size_t at = measure.find('*'); at != std::string_view::npos;
       at = measure.find('*', at + 1)) {
    PrintfStar star{from + at, std::nullopt};
    const std::size_t end = digits_end(measure, at + 1);
    if (end > at + 1 && end < measure.size() && measure[end] == '$') {
      std::uint64_t number = 0;
      const auto [last, error] =
          std::from_chars(measure.data() + at + 1, measure.data() + end, number);
      if (error == std::errc{}) star.number = number;
    }
    stars.push_back(star);
  }
  return stars;
}

std::string plain_form(PlaceholderSyntax syntax, PlaceholderRole role, std::string_view key,
                       std::string_view original) {
  if (role == PlaceholderRole::selector)
    return "\x1f"
           "selector";
  const bool numbered = keyless_index(key).has_value() || all_digits(key);
  switch (syntax_family(syntax)) {
    case PlaceholderFamily::printf: {
      const PrintfParts parts = printf_parts(syntax, original);
      return "%" + std::string(parts.name) + std::string(parts.measure) +
             std::string(parts.conversion);
    }
    case PlaceholderFamily::brace: {
      if (!numbered || original.empty()) return std::string(original);
      // "{1:>8}" and "{:>8}": the field's number goes.
      return "{" + std::string(original.substr(digits_end(original, 1)));
    }
    case PlaceholderFamily::message:
      return message_form(key, original);
    case PlaceholderFamily::qt:
    case PlaceholderFamily::boost: {
      // "%1", "%L1" (a number written for the locale), "%1%": the argument is all they say.
      std::string form = without_key(original, key, false);
      std::erase(form, 'L');
      return form;
    }
    case PlaceholderFamily::object_pascal: {
      // "%0:-10d": an index, a colon and the "-" flag go.
      std::string form(original);
      const std::size_t colon = form.find(':');
      if (colon != std::string::npos && colon > 1 && all_digits(form.substr(1, colon - 1))) {
        form.erase(1, colon);
      }
      if (form.size() > 1 && form[1] == '-') form.erase(1, 1);
      return form;
    }
    case PlaceholderFamily::compiler: {
      // "%2$qs": the number and its "$" go.
      std::string form = without_key(original, key, false);
      if (!key.empty() && all_digits(key) && form.size() > 1 && form[1] == '$') form.erase(1, 1);
      return form;
    }
    case PlaceholderFamily::mustache:
      // A template replaces the tag as it is written: "{{ x }}", "{{x}}" and "{{x  }}" are
      // three spellings, none the number or flags of another.
      return std::string(original);
    case PlaceholderFamily::message2:
    case PlaceholderFamily::fluent:
      return without_key(original, key, false);
    default:
      return without_key(original, key, false);
  }
}

}  // namespace pavix::placeholder
