#include "placeholder/tagged_text.hpp"

#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "placeholder/projection_errors.hpp"
#include "placeholder/projection_format.hpp"

namespace pavix::placeholder {
namespace {

using unit::SegmentPart;
using unit::TagMap;
using unit::TagMapEntry;

enum class Mode { Resolve, Literalize };

// Shared walk of resolution and literalisation; they differ in what a projected code
// part turns into and which entries are consumed.
TaggedText undo_projection(const TaggedText& input, Mode mode, TokenOrder order) {
  std::unordered_map<std::string_view, const TagMapEntry*> by_key;
  by_key.reserve(input.tag_map.size());
  for (const auto& [key, entry] : input.tag_map) {
    if (!by_key.emplace(key, &entry).second) fail_duplicate_tag_map_key(key);
  }
  if (input.parts.empty()) {
    if (!input.tag_map.empty()) fail_unreferenced_tag_map_entry(input.tag_map.front().second.id);
    return TaggedText{input.text, {}, {}};
  }

  std::string rebuilt;
  std::string resolved;
  rebuilt.reserve(input.text.size());
  unit::SegmentParts parts;
  parts.reserve(input.parts.size());
  std::unordered_set<std::string_view> referenced;
  std::unordered_set<std::string_view> consumed;
  std::uint64_t expected = 1;
  std::unordered_set<std::uint64_t> numbers;  // TokenOrder::any
  std::optional<std::string> prefix;

  for (const auto& part : input.parts) {
    if (!part.code) {
      rebuilt += part.value;
      resolved += part.value;
      append_text_part(parts, part.value);
      continue;
    }
    if (!referenced.insert(part.value).second) fail_duplicate_code_part_reference(part.value);
    auto found = by_key.find(part.value);
    if (found == by_key.end()) fail_missing_tag_map_entry(part.value);
    const TagMapEntry& entry = *found->second;
    auto metadata = read_placeholder_metadata(entry);
    if (!metadata) {
      parts.push_back(part);
      continue;
    }
    rebuilt += metadata->token;
    ProjectedToken token = parse_projected_token(metadata->token);
    if (order == TokenOrder::any) {
      if (metadata->sequence != token.number) {
        fail_projected_sequence_mismatch(metadata->sequence, token.number);
      }
      if (!numbers.insert(token.number).second) fail_repeated_projected_token(metadata->token);
    } else if (metadata->sequence != token.number || token.number != expected) {
      fail_projected_sequence_mismatch(expected, token.number);
    }
    if (prefix && *prefix != token.prefix) fail_invalid_projected_token(metadata->token);
    if (!prefix) prefix = std::move(token.prefix);
    ++expected;
    if (mode == Mode::Literalize) {
      resolved += metadata->token;
      append_text_part(parts, metadata->token);
      consumed.insert(part.value);
      continue;
    }
    if (metadata->kind == ProjectedKind::Inline) {
      parts.push_back(part);
      continue;
    }
    if (entry.kind != unit::kPlaceholderStandalone) {
      fail_invalid_projection_metadata(entry.id);
    }
    if (!entry.original_text) fail_missing_original_text(entry.id);
    resolved += *entry.original_text;
    append_text_part(parts, *entry.original_text);
    consumed.insert(part.value);
  }

  if (rebuilt != input.text) fail_text_parts_mismatch();
  for (const auto& [key, entry] : input.tag_map) {
    if (!referenced.contains(key)) fail_unreferenced_tag_map_entry(entry.id);
  }

  TagMap tag_map;
  tag_map.reserve(input.tag_map.size() - consumed.size());
  for (const auto& [key, entry] : input.tag_map) {
    if (consumed.contains(key)) continue;
    tag_map.emplace_back(key, entry);
    strip_placeholder_attributes(tag_map.back().second);
  }
  if (mode == Mode::Literalize) resolved = input.text;
  return TaggedText{std::move(resolved), std::move(parts), std::move(tag_map)};
}

}  // namespace

void append_text_part(unit::SegmentParts& parts, std::string_view text) {
  if (text.empty()) return;
  if (!parts.empty() && !parts.back().code) {
    parts.back().value += text;
  } else {
    parts.push_back(SegmentPart::text(std::string(text)));
  }
}

TaggedText unproject_tagged_text(const TaggedText& input, TokenOrder order) {
  return undo_projection(input, Mode::Resolve, order);
}

TaggedText resolve_tagged_text(const TaggedText& input, TokenOrder order) {
  if (!has_placeholder_metadata(input.tag_map)) return input;
  return unproject_tagged_text(input, order);
}

TaggedText literalize_tagged_text(const TaggedText& input, TokenOrder order) {
  if (!has_placeholder_metadata(input.tag_map)) return input;
  return undo_projection(input, Mode::Literalize, order);
}

}  // namespace pavix::placeholder
