#include "placeholder/argument_order.hpp"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

#include "placeholder/catalogue.hpp"
#include "placeholder/error.hpp"
#include "placeholder/projection_errors.hpp"
#include "placeholder/projection_format.hpp"

namespace pavix::placeholder {
namespace {

// How a keyless placeholder of the syntax names its argument: "%s" becomes "%2$s" (printf,
// counted from 1), "{}" becomes "{1}" (brace, counted from 0). None: it cannot.
struct NumberedForm {
  char opener;
  std::size_t first;
  std::string_view after;
};

std::optional<NumberedForm> numbered_form(PlaceholderSyntax syntax) {
  switch (syntax) {
    case PlaceholderSyntax::c_printf:
    case PlaceholderSyntax::objective_c_printf:
    case PlaceholderSyntax::cxx_printf:
    case PlaceholderSyntax::java_formatter:
    case PlaceholderSyntax::php_printf:
    case PlaceholderSyntax::ruby_format:
    case PlaceholderSyntax::perl_printf:
    case PlaceholderSyntax::tcl_printf:
      return NumberedForm{'%', 1, "$"};
    case PlaceholderSyntax::python_brace:
    case PlaceholderSyntax::cxx_std_format:
    case PlaceholderSyntax::rust_format:
      return NumberedForm{'{', 0, ""};
    default:
      return std::nullopt;
  }
}

std::string_view attribute(const unit::TagMapEntry& entry, std::string_view name) {
  for (const auto& [key, value] : entry.attributes) {
    if (key == name) return value;
  }
  return {};
}

// The argument index (from 0) of a keyless key "@<k>".
std::optional<std::size_t> keyless_index(std::string_view key) {
  if (!key.starts_with('@')) return std::nullopt;
  std::size_t value = 0;
  auto [end, error] = std::from_chars(key.data() + 1, key.data() + key.size(), value);
  if (error != std::errc{} || end != key.data() + key.size() || key.size() == 1) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

namespace {

// The insertions for the placeholders of one family, appended to `insertions`.
void number_family(std::span<const PlacedPlaceholder> placed, PlaceholderFamily family,
                   std::vector<std::pair<std::size_t, std::string>>& insertions) {
  std::vector<std::pair<std::size_t, std::string>> found;
  bool numbered = false;   // a placeholder that names its argument already
  bool numberable = true;  // every keyless one can name its argument
  std::string_view moved;  // the token of the first keyless one out of its place
  for (const auto& [offset, entry, token] : placed) {
    const std::string_view syntax_text = attribute(*entry, kAttrSyntax);
    if (syntax_text.empty()) continue;
    std::optional<PlaceholderSyntax> syntax;
    try {
      syntax = normalize_syntax_name(syntax_text);
    } catch (const PlaceholderError&) {
      continue;
    }
    if (syntax_family(*syntax) != family) continue;
    const auto index = keyless_index(attribute(*entry, kAttrKey));
    if (!index) {
      numbered = true;
      continue;
    }
    const std::string_view original =
        entry->original_text ? std::string_view(*entry->original_text) : std::string_view();
    const auto form = numbered_form(*syntax);
    if (!form || !original.starts_with(form->opener) ||
        original.find('*') != std::string_view::npos) {
      numberable = false;
    }
    if (*index != found.size() && moved.empty()) moved = token;
    const std::size_t first = form ? form->first : 0;
    found.emplace_back(offset + 1,
                       std::to_string(*index + first) + std::string(form ? form->after : ""));
  }
  if (!moved.empty() && !numberable) fail_unnumbered_argument_moved(moved);
  // Numbered and keyless placeholders do not mix in one format string.
  if (!numberable || (moved.empty() && !numbered)) return;
  insertions.insert(insertions.end(), found.begin(), found.end());
}

}  // namespace

std::vector<std::pair<std::size_t, std::string>> argument_numbers(
    std::span<const PlacedPlaceholder> placed) {
  std::vector<std::pair<std::size_t, std::string>> insertions;
  number_family(placed, PlaceholderFamily::printf, insertions);
  number_family(placed, PlaceholderFamily::brace, insertions);
  std::ranges::sort(insertions);
  return insertions;
}

}  // namespace pavix::placeholder
