#include "placeholder/argument_order.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string_view>
#include <tuple>

#include "placeholder/byte_set.hpp"
#include "placeholder/catalogue.hpp"
#include "placeholder/error.hpp"
#include "placeholder/projection_errors.hpp"
#include "placeholder/projection_format.hpp"
#include "placeholder/written_form.hpp"

namespace pavix::placeholder {
namespace {

using Insertions = std::vector<std::pair<std::size_t, std::string>>;

std::optional<PlaceholderSyntax> syntax_of(const unit::TagMapEntry& entry) {
  const std::string_view name = entry_attribute(entry, kAttrSyntax);
  if (name.empty()) return std::nullopt;
  try {
    return normalize_syntax_name(name);
  } catch (const PlaceholderError&) {
    return std::nullopt;
  }
}

// Whether the placeholder numbers its argument ("%2$s", "{1}").
bool numbered(const unit::TagMapEntry& entry) {
  const std::string_view key = entry_attribute(entry, kAttrKey);
  return !key.empty() && std::ranges::all_of(key, [](char c) { return c >= '0' && c <= '9'; });
}

bool takes_argument(const unit::TagMapEntry& entry) {
  return entry_attribute(entry, kAttrRole) != role_name(PlaceholderRole::markup);
}

std::string_view original_of(const unit::TagMapEntry& entry) {
  return entry.original_text ? std::string_view(*entry.original_text) : std::string_view();
}

// The bare "*" arguments a printf or Object Pascal placeholder takes before its own.
std::size_t bare_stars(PlaceholderSyntax syntax, std::string_view original) {
  // Object Pascal's "*" always takes the next argument ("%1:*d" too).
  if (syntax == PlaceholderSyntax::object_pascal)
    return static_cast<std::size_t>(std::ranges::count(original, '*'));
  const auto stars = printf_stars(syntax, original);
  return static_cast<std::size_t>(std::ranges::count_if(
      stars, [](const PrintfStar& star) { return !star.number.has_value(); }));
}

// The first argument (from 0) a placeholder stands for: by its place, or by its number.
std::optional<std::size_t> first_argument_of(const unit::TagMapEntry& entry,
                                             PlaceholderFamily family,
                                             const KeylessArguments& first) {
  if (keyless_index(entry_attribute(entry, kAttrKey))) {
    const auto found = first.find(&entry);
    if (found == first.end()) return std::nullopt;
    return found->second;
  }
  const auto base = first_argument(family);
  if (!base || !numbered(entry)) return std::nullopt;
  const std::string_view key = entry_attribute(entry, kAttrKey);
  std::size_t number = 0;
  auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
  if (error != std::errc{} || number < *base) return std::nullopt;
  return number - *base;
}

// The insertions, from the placeholder's first byte, that make the keyless `original` take
// argument `value` (from 0), its bare "*" arguments those just before; none where the syntax
// cannot say so.
std::optional<Insertions> numbering(PlaceholderSyntax syntax, std::string_view original,
                                    std::size_t value) {
  using S = PlaceholderSyntax;
  const auto stars = printf_stars(syntax, original);
  if (std::ranges::any_of(stars, [](const PrintfStar& star) { return star.number.has_value(); }))
    return std::nullopt;
  switch (syntax) {
    case S::c_printf:
    case S::objective_c_printf:
    case S::cxx_printf: {
      if (!original.starts_with('%') || value < stars.size()) return std::nullopt;
      Insertions insertions{{1, std::to_string(value + 1) + "$"}};
      std::size_t star_argument = value - stars.size();
      for (const PrintfStar& star : stars)
        insertions.emplace_back(star.at + 1, std::to_string(++star_argument) + "$");
      return insertions;
    }
    case S::java_formatter:
    case S::javascript_printf:
    case S::awk_printf:
    case S::elisp:
    case S::librep:
    case S::php_printf:
    case S::ruby_format:
    case S::perl_printf:
    case S::tcl_printf:
    case S::gcc_internal:
    case S::gfc_internal:
      if (!original.starts_with('%') || original.find('*') != std::string_view::npos)
        return std::nullopt;
      return Insertions{{1, std::to_string(value + 1) + "$"}};
    case S::object_pascal:
      if (!original.starts_with('%') || original.find('*') != std::string_view::npos)
        return std::nullopt;
      return Insertions{{1, std::to_string(value) + ":"}};
    case S::python_brace:
    case S::cxx_std_format:
    case S::rust_format:
      if (!original.starts_with('{')) return std::nullopt;
      return Insertions{{1, std::to_string(value)}};
    case S::lisp:
    case S::scheme:
      // A goto to the argument before the directive that takes it.
      if (!original.starts_with('~')) return std::nullopt;
      return Insertions{{0, "~" + std::to_string(value) + "@*"}};
    default:
      return std::nullopt;
  }
}

// Whether every directive of a Lisp or Scheme format takes one argument or none, so that a
// goto before each directive that takes one numbers them all: a directive that skips, repeats
// or loops over arguments ("~*", "~:P", "~{"), or reads a parameter from one ("~vD"), leaves
// the places of the others to the runtime.
bool plain_tilde_directives(std::string_view text) {
  static constexpr ByteSet kParameters("0123456789,:@+-");
  static constexpr ByteSet kDirectives("%&|~\nAaSsWwDdBbOoXxCcFfEeGgRr$");
  for (std::size_t at = text.find('~'); at != std::string_view::npos; at = text.find('~', at + 1)) {
    std::size_t i = at + 1;
    while (i < text.size() && (kParameters.contains(text[i]) || text[i] == '\'')) {
      i += text[i] == '\'' ? 2 : 1;  // "'c" is a parameter made of a character
    }
    if (i >= text.size() || !kDirectives.contains(text[i])) return false;
    at = i;
  }
  return true;
}

// The insertions for the placeholders of one family, appended to `insertions`.
void number_family(std::span<const PlacedPlaceholder> placed, std::string_view text,
                   const KeylessArguments& first, PlaceholderFamily family,
                   Insertions& insertions) {
  Insertions found;
  bool written_numbered = false;  // a code written names its argument by number
  bool meant_numbered = false;    // and so does a placeholder a keyless code stands for...
  bool meant_keyless = false;     // ...or a keyless one
  bool numberable = true;         // every keyless code written can name its argument
  std::string_view moved;         // the token of the first keyless code out of its place
  std::string_view first_keyless;
  std::size_t next = 0;  // the argument the next keyless code takes where none moved
  for (const auto& [offset, written, meaning, token] : placed) {
    const auto syntax = syntax_of(*written);
    if (!syntax || syntax_family(*syntax) != family || !takes_argument(*written)) continue;
    if (numbered(*meaning)) {
      meant_numbered = true;
    } else if (keyless_index(entry_attribute(*meaning, kAttrKey))) {
      meant_keyless = true;
    }
    if (!keyless_index(entry_attribute(*written, kAttrKey))) {
      written_numbered = written_numbered || numbered(*written);
      // In librep the keyless code after a numbered one takes the argument after it.
      if (*syntax == PlaceholderSyntax::librep && numbered(*written)) {
        if (const auto argument = first_argument_of(*written, family, first)) next = *argument + 1;
      }
      continue;
    }
    // A keyless code takes the argument of the placeholder it stands for.
    const auto argument = first_argument_of(*meaning, family, first);
    if (!argument) continue;
    const std::string_view original = original_of(*written);
    const std::size_t stars = bare_stars(*syntax, original);
    auto numbers = numbering(*syntax, original, *argument + stars);
    if (!numbers) numberable = false;
    if (first_keyless.empty()) first_keyless = token;
    if (*argument != next && moved.empty()) moved = token;
    next = *argument + stars + 1;
    for (auto& [at, number] : numbers.value_or(Insertions{}))
      found.emplace_back(offset + at, std::move(number));
  }
  // Numbered and keyless codes mixed by the choice of codes, not by the text they stand for.
  const bool mixed =
      written_numbered && !first_keyless.empty() && !(meant_numbered && meant_keyless);
  if (moved.empty() && !mixed) return;
  if (family == PlaceholderFamily::tilde && !plain_tilde_directives(text)) numberable = false;
  if (!numberable) fail_unnumbered_argument_moved(moved.empty() ? first_keyless : moved);
  insertions.insert(insertions.end(), found.begin(), found.end());
}

}  // namespace

namespace {

// librep's keyless placeholders: each takes the argument after the one the placeholder
// before it took, numbered or not ("%2$d %s" takes arguments 2 and 3).
void count_librep_arguments(const unit::TagMap& map, KeylessArguments& first) {
  // In text order: by position, then by their order in the text's projection.
  std::vector<std::tuple<std::int64_t, std::int64_t, const unit::TagMapEntry*>> placed;
  for (const auto& [key, entry] : map) {
    if (syntax_of(entry) == PlaceholderSyntax::librep && takes_argument(entry))
      placed.emplace_back(entry.position, entry.order, &entry);
  }
  std::ranges::sort(placed);
  std::size_t next = 0;
  for (const auto& [position, order, entry] : placed) {
    if (keyless_index(entry_attribute(*entry, kAttrKey))) {
      first.emplace(entry, next++);
    } else if (const auto argument = first_argument_of(*entry, PlaceholderFamily::printf, first)) {
      next = *argument + 1;
    }
  }
}

}  // namespace

void count_keyless_arguments(const unit::TagMap& map, KeylessArguments& first) {
  count_librep_arguments(map, first);
  // (place among the family's keyless placeholders, entry) per family
  std::array<std::vector<std::pair<std::size_t, const unit::TagMapEntry*>>, kFamilyCount> keyless;
  for (const auto& [key, entry] : map) {
    const auto index = keyless_index(entry_attribute(entry, kAttrKey));
    const auto syntax = syntax_of(entry);
    if (!index || !syntax || *syntax == PlaceholderSyntax::librep) continue;
    keyless[static_cast<std::size_t>(syntax_family(*syntax))].emplace_back(*index, &entry);
  }
  for (auto& family : keyless) {
    std::ranges::sort(family);
    std::size_t next = 0;
    for (const auto& [index, entry] : family) {
      if (!takes_argument(*entry)) continue;
      first.emplace(entry, next);
      next += 1 + bare_stars(*syntax_of(*entry), original_of(*entry));
    }
  }
}

std::optional<std::string> argument_number(PlaceholderSyntax syntax, std::string_view original,
                                           std::size_t index) {
  if (!printf_stars(syntax, original).empty()) return std::nullopt;
  auto insertions = numbering(syntax, original, index);
  if (!insertions || insertions->size() != 1 || insertions->front().first != 1) return std::nullopt;
  return std::move(insertions->front().second);
}

std::vector<std::pair<std::size_t, std::string>> argument_numbers(
    std::span<const PlacedPlaceholder> placed, std::string_view text, const KeylessArguments& first,
    bool date_format) {
  Insertions insertions;
  for (const PlaceholderFamily family :
       {PlaceholderFamily::printf, PlaceholderFamily::brace, PlaceholderFamily::object_pascal,
        PlaceholderFamily::compiler, PlaceholderFamily::tilde}) {
    if (date_format && family == PlaceholderFamily::printf) continue;
    number_family(placed, text, first, family, insertions);
  }
  std::ranges::sort(insertions);
  return insertions;
}

}  // namespace pavix::placeholder
