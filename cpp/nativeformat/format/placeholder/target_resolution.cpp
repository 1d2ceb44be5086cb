#include "placeholder/target_resolution.hpp"

#include <algorithm>
#include <unordered_set>

#include "placeholder/argument_order.hpp"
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

// Makes the insertions (offsets into out.text, in order) in the text and in its text parts.
void number_arguments(TaggedText& out,
                      const std::vector<std::pair<std::size_t, std::string>>& insertions) {
  if (insertions.empty()) return;
  std::string text;
  text.reserve(out.text.size() + 4 * insertions.size());
  size_t from = 0;  // in out.text
  auto next = insertions.begin();
  for (auto& part : out.parts) {
    if (part.code) continue;
    const size_t end = from + part.value.size();
    std::string value;
    size_t copied = from;
    for (; next != insertions.end() && next->first <= end; ++next) {
      value.append(out.text, copied, next->first - copied);
      value += next->second;
      copied = next->first;
    }
    value.append(out.text, copied, end - copied);
    text += value;
    part.value = std::move(value);
    from = end;
  }
  out.text = std::move(text);
}

}  // namespace

TargetContext::TargetContext(unit::TagMap source_tag_map, unit::TagMap own_tag_map)
    : source_(std::move(source_tag_map)), own_(std::move(own_tag_map)) {
  // The source's prefix is the one its targets share; a map with another (a target projected
  // on its own before) cannot be told apart from literal text and is left out.
  for (const unit::TagMap* map : {&source_, &own_}) {
    for (const auto& [key, entry] : *map) {
      auto metadata = read_placeholder_metadata(entry);
      if (!metadata) continue;
      ProjectedToken token = parse_projected_token(metadata->token);
      if (token.number != metadata->sequence) {
        fail_projected_sequence_mismatch(metadata->sequence, token.number);
      }
      prefix_ = token.prefix;
      needle_ = "{" + token.prefix + "_P";
      return;
    }
  }
}

void TargetContext::index_map(const unit::TagMap& map, bool own) {
  std::unordered_map<std::string_view, bool> tokens;  // this map's, to find repeats in it
  for (const auto& [key, entry] : map) {
    auto metadata = read_placeholder_metadata(entry);
    if (!metadata) continue;
    ProjectedToken token = parse_projected_token(metadata->token);
    if (token.number != metadata->sequence) {
      fail_projected_sequence_mismatch(metadata->sequence, token.number);
    }
    if (token.prefix != prefix_) {
      if (own) continue;
      fail_invalid_projected_token(metadata->token);
    }
    auto [found, added] = by_token_.emplace(metadata->token, index_.size());
    if (!added) {
      IndexEntry& indexed = index_[found->second];
      // A token both maps have keeps the target's own code.
      if ((own ? indexed.own : indexed.source)) fail_invalid_projected_token(metadata->token);
      (own ? indexed.own : indexed.source) = true;
      continue;
    }
    index_.push_back(IndexEntry{&key, &entry, std::move(metadata->token),
                                metadata->kind == ProjectedKind::Inline, own, !own});
  }
}

void TargetContext::build_index() {
  indexed_ = true;
  index_map(own_, true);
  index_map(source_, false);
}

const TargetContext::IndexEntry* TargetContext::first_unseen(const std::vector<bool>& seen,
                                                             bool own) const {
  for (size_t i = 0; i < index_.size(); ++i) {
    if ((own ? index_[i].own : index_[i].source) && !seen[i]) return &index_[i];
  }
  return nullptr;
}

std::optional<TaggedText> TargetContext::resolve(std::string_view target) {
  if (!needle_ || target.find(*needle_) == std::string_view::npos) return std::nullopt;
  if (!indexed_) build_index();

  TaggedText out;
  out.text.reserve(target.size());
  std::vector<bool> seen(index_.size(), false);
  std::vector<size_t> open;
  std::vector<PlacedPlaceholder> placed;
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
      placed.push_back(PlacedPlaceholder{out.text.size(), &entry, indexed.token});
      out.text += *entry.original_text;
      append_text_part(out.parts, *entry.original_text);
    }
    position = close + 1;
  }
  std::string_view rest = target.substr(position);
  out.text += rest;
  append_text_part(out.parts, rest);

  // Every placeholder of the target as it was, or every one of the source, must be placed.
  const bool has_own = std::ranges::any_of(index_, &IndexEntry::own);
  if (const IndexEntry* missing = first_unseen(seen, has_own)) {
    if (!has_own || first_unseen(seen, false) != nullptr)
      fail_missing_projected_token(missing->token);
  }
  if (!open.empty()) fail_inline_token_order(index_[open.back()].token);
  number_arguments(out, argument_numbers(placed));
  std::unordered_set<std::string_view> keys;
  for (size_t i = 0; i < index_.size(); ++i) {
    const IndexEntry& indexed = index_[i];
    if (!indexed.inline_code || !seen[i]) continue;
    if (!keys.insert(*indexed.key).second) fail_duplicate_tag_map_key(*indexed.key);
    out.tag_map.emplace_back(*indexed.key, *indexed.entry);
    strip_placeholder_attributes(out.tag_map.back().second);
  }
  return out;
}

}  // namespace pavix::placeholder
