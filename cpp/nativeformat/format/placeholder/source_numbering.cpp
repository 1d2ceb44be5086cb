#include "placeholder/source_numbering.hpp"

#include <charconv>
#include <optional>

#include "placeholder/error.hpp"
#include "placeholder/projection_format.hpp"

namespace pavix::placeholder {
namespace {

// The number a family's first argument has when written: keyless placeholders count from it.
std::optional<std::uint64_t> first_argument(PlaceholderFamily family) {
  switch (family) {
    case PlaceholderFamily::printf:
    case PlaceholderFamily::qt:
    case PlaceholderFamily::boost:
      return 1;
    case PlaceholderFamily::brace:
    case PlaceholderFamily::message:
      return 0;
    default:
      return std::nullopt;
  }
}

std::optional<std::uint64_t> decimal(std::string_view digits) {
  std::uint64_t value = 0;
  if (digits.empty()) return std::nullopt;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

std::string_view attribute(const unit::TagMapEntry& entry, std::string_view name) {
  for (const auto& [key, value] : entry.attributes) {
    if (key == name) return value;
  }
  return {};
}

}  // namespace

std::string placeholder_argument(PlaceholderSyntax syntax, std::string_view key) {
  const PlaceholderFamily family = syntax_family(syntax);
  std::string argument(1, static_cast<char>('A' + static_cast<int>(family)));
  if (auto base = first_argument(family)) {
    if (key.starts_with('@')) {
      if (auto count = decimal(key.substr(1)))
        return argument + "#" + std::to_string(*count + *base);
    } else if (auto number = decimal(key)) {
      return argument + "#" + std::to_string(*number);
    }
  }
  return argument + "=" + std::string(key);
}

SourceNumbering::SourceNumbering(const unit::TagMap& source_tag_map, std::string prefix)
    : prefix_(std::move(prefix)) {
  for (const auto& [id, entry] : source_tag_map) {
    std::optional<PlaceholderMetadata> metadata;
    std::uint64_t number = 0;
    try {
      metadata = read_placeholder_metadata(entry);
      if (!metadata) continue;
      number = parse_projected_token(metadata->token).number;
    } catch (const PlaceholderError&) {
      continue;
    }
    if (number > count_) count_ = number;
    if (metadata->kind == ProjectedKind::Inline) {
      by_id_[id].push_back(number);
      continue;
    }
    try {
      const PlaceholderSyntax syntax = normalize_syntax_name(attribute(entry, kAttrSyntax));
      by_argument_[placeholder_argument(syntax, attribute(entry, kAttrKey))].push_back(number);
    } catch (const PlaceholderError&) {
      // A syntax this engine does not name has no counterpart in a target.
    }
  }
}

std::uint64_t SourceNumbering::Target::take(const std::vector<std::uint64_t>* candidates) {
  if (candidates != nullptr) {
    for (std::uint64_t number : *candidates) {
      if (used_.insert(number).second) return number;
    }
  }
  // Numbers after the source's are never a source token: no check against used_ needed.
  return ++next_;
}

std::uint64_t SourceNumbering::Target::runtime(PlaceholderSyntax syntax, std::string_view key) {
  auto found = source_.by_argument_.find(placeholder_argument(syntax, key));
  return take(found == source_.by_argument_.end() ? nullptr : &found->second);
}

std::uint64_t SourceNumbering::Target::inline_code(std::string_view id) {
  auto found = source_.by_id_.find(std::string(id));
  return take(found == source_.by_id_.end() ? nullptr : &found->second);
}

}  // namespace pavix::placeholder
