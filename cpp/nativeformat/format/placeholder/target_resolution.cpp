#include "placeholder/target_resolution.hpp"

#include "placeholder/limits.hpp"
#include "placeholder/projection_errors.hpp"
#include "placeholder/projection_format.hpp"

namespace pavix::placeholder {
namespace {

// At most `count` UTF-8 characters from the start of `text`.
std::string_view leading_characters(std::string_view text, size_t count) {
  size_t i = 0;
  for (size_t seen = 0; i < text.size() && seen < count; ++seen) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return text.substr(0, i);
}

}  // namespace

TargetContext::TargetContext(unit::TagMap source_tag_map) : source_(std::move(source_tag_map)) {
  for (const auto& [key, entry] : source_) {
    auto metadata = read_placeholder_metadata(entry);
    if (!metadata) continue;
    ProjectedToken token = parse_projected_token(metadata->token);
    if (token.number != metadata->sequence) {
      fail_projected_sequence_mismatch(metadata->sequence, token.number);
    }
    needle_ = "{" + token.prefix + "_P";
    break;
  }
}

void TargetContext::build_index() {
  indexed_ = true;
  std::optional<std::string> prefix;
  for (const auto& [key, entry] : source_) {
    auto metadata = read_placeholder_metadata(entry);
    if (!metadata) continue;
    ProjectedToken token = parse_projected_token(metadata->token);
    if (token.number != metadata->sequence) {
      fail_projected_sequence_mismatch(metadata->sequence, token.number);
    }
    if (prefix && *prefix != token.prefix) fail_invalid_projected_token(metadata->token);
    if (!prefix) prefix = token.prefix;
    if (!by_token_.emplace(metadata->token, index_.size()).second) {
      fail_invalid_projected_token(metadata->token);
    }
    index_.push_back(IndexEntry{&key, &entry, std::move(metadata->token),
                                metadata->kind == ProjectedKind::Inline});
  }
}

std::optional<TaggedText> TargetContext::resolve(std::string_view target) {
  if (!needle_ || target.find(*needle_) == std::string_view::npos) return std::nullopt;
  if (!indexed_) build_index();

  TaggedText out;
  out.text.reserve(target.size());
  std::vector<bool> seen(index_.size(), false);
  std::vector<size_t> open;
  size_t position = 0;
  while (true) {
    size_t at = target.find(*needle_, position);
    if (at == std::string_view::npos) break;
    std::string_view before = target.substr(position, at - position);
    out.text += before;
    append_text_part(out.parts, before);
    size_t close = target.find('}', at);
    if (close == std::string_view::npos) {
      fail_invalid_projected_token(
          leading_characters(target.substr(at), kMaxQuotedTokenCharacters));
    }
    std::string_view token = target.substr(at, close + 1 - at);
    parse_projected_token(token);
    auto found = by_token_.find(std::string(token));
    if (found == by_token_.end()) fail_unknown_projected_token(token);
    const size_t number = found->second;
    if (seen[number]) fail_repeated_projected_token(token);
    seen[number] = true;
    const IndexEntry& indexed = index_[number];
    const auto& entry = *indexed.entry;
    if (indexed.inline_code) {
      if (entry.pair_id) {
        std::string_view kind = unit::tag_kind_name(entry.kind);
        if (kind.ends_with(".open")) {
          open.push_back(number);
        } else if (kind.ends_with(".close")) {
          if (open.empty()) fail_inline_token_order(token);
          const auto& opener = *index_[open.back()].entry;
          open.pop_back();
          if (!opener.pair_id || *opener.pair_id != *entry.pair_id) fail_inline_token_order(token);
        }
      }
      out.parts.push_back(unit::SegmentPart::reference(*indexed.key));
    } else {
      if (entry.kind != unit::kPlaceholderStandalone) {
        fail_invalid_projection_metadata(entry.id);
      }
      if (!entry.original_text) fail_missing_original_text(entry.id);
      out.text += *entry.original_text;
      append_text_part(out.parts, *entry.original_text);
    }
    position = close + 1;
  }
  std::string_view rest = target.substr(position);
  out.text += rest;
  append_text_part(out.parts, rest);

  for (size_t i = 0; i < index_.size(); ++i) {
    if (!seen[i]) fail_missing_projected_token(index_[i].token);
  }
  if (!open.empty()) fail_inline_token_order(index_[open.back()].token);
  for (const auto& indexed : index_) {
    if (!indexed.inline_code) continue;
    out.tag_map.emplace_back(*indexed.key, *indexed.entry);
    strip_placeholder_attributes(out.tag_map.back().second);
  }
  return out;
}

}  // namespace pavix::placeholder
