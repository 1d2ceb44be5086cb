#include "placeholder/argument_order.hpp"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

#include "placeholder/catalogue.hpp"
#include "placeholder/error.hpp"
#include "placeholder/projection_errors.hpp"
#include "placeholder/projection_format.hpp"
#include "placeholder/written_form.hpp"

namespace pavix::placeholder {
namespace {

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

// The argument (from 0) a placeholder stands for, when its place or its number gives one.
std::optional<std::size_t> argument_index(const unit::TagMapEntry& entry,
                                          PlaceholderFamily family) {
  const std::string_view key = entry_attribute(entry, kAttrKey);
  if (auto index = keyless_index(key)) return index;
  const auto base = first_argument(family);
  if (!base || !numbered(entry)) return std::nullopt;
  std::size_t number = 0;
  auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
  if (error != std::errc{} || number < *base) return std::nullopt;
  return number - *base;
}

// The insertions for the placeholders of one family, appended to `insertions`.
void number_family(std::span<const PlacedPlaceholder> placed, PlaceholderFamily family,
                   std::vector<std::pair<std::size_t, std::string>>& insertions) {
  std::vector<std::pair<std::size_t, std::string>> found;
  bool written_numbered = false;  // a code written names its argument by number
  bool meant_numbered = false;    // and so does a placeholder a keyless code stands for...
  bool meant_keyless = false;     // ...or a keyless one
  bool numberable = true;         // every keyless code written can name its argument
  std::string_view moved;         // the token of the first keyless code out of its place
  std::string_view first_keyless;
  for (const auto& [offset, written, meaning, token] : placed) {
    const auto syntax = syntax_of(*written);
    if (!syntax || syntax_family(*syntax) != family) continue;
    if (numbered(*meaning)) {
      meant_numbered = true;
    } else if (keyless_index(entry_attribute(*meaning, kAttrKey))) {
      meant_keyless = true;
    }
    if (!keyless_index(entry_attribute(*written, kAttrKey))) {
      written_numbered = written_numbered || numbered(*written);
      continue;
    }
    // A keyless code takes the argument of the placeholder it stands for.
    const auto index = argument_index(*meaning, family);
    if (!index) continue;
    const std::string_view original =
        written->original_text ? std::string_view(*written->original_text) : std::string_view();
    auto number = argument_number(*syntax, original, *index);
    if (!number) numberable = false;
    if (first_keyless.empty()) first_keyless = token;
    if (*index != found.size() && moved.empty()) moved = token;
    found.emplace_back(offset + 1, std::move(number).value_or(std::string()));
  }
  // Numbered and keyless codes mixed by the choice of codes, not by the text they stand for.
  const bool mixed = written_numbered && !found.empty() && !(meant_numbered && meant_keyless);
  if (moved.empty() && !mixed) return;
  if (!numberable) fail_unnumbered_argument_moved(moved.empty() ? first_keyless : moved);
  insertions.insert(insertions.end(), found.begin(), found.end());
}

}  // namespace

std::optional<std::string> argument_number(PlaceholderSyntax syntax, std::string_view original,
                                           std::size_t index) {
  char opener = '%';
  std::size_t first = 1;
  std::string_view after = "$";
  switch (syntax) {
    case PlaceholderSyntax::c_printf:
    case PlaceholderSyntax::objective_c_printf:
    case PlaceholderSyntax::cxx_printf:
    case PlaceholderSyntax::java_formatter:
    case PlaceholderSyntax::php_printf:
    case PlaceholderSyntax::ruby_format:
    case PlaceholderSyntax::perl_printf:
    case PlaceholderSyntax::tcl_printf:
      break;
    case PlaceholderSyntax::python_brace:
    case PlaceholderSyntax::cxx_std_format:
    case PlaceholderSyntax::rust_format:
      opener = '{';
      first = 0;
      after = "";
      break;
    default:
      return std::nullopt;
  }
  if (!original.starts_with(opener) || original.find('*') != std::string_view::npos) {
    return std::nullopt;
  }
  return std::to_string(index + first) + std::string(after);
}

std::vector<std::pair<std::size_t, std::string>> argument_numbers(
    std::span<const PlacedPlaceholder> placed, bool date_format) {
  std::vector<std::pair<std::size_t, std::string>> insertions;
  if (!date_format) number_family(placed, PlaceholderFamily::printf, insertions);
  number_family(placed, PlaceholderFamily::brace, insertions);
  std::ranges::sort(insertions);
  return insertions;
}

}  // namespace pavix::placeholder
