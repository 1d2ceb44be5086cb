/*
 * Undoes the projection of a text by walking its parts once, checking them against the tag map and
 * the flat text, and building a new text, part list and tag map as it goes. The public functions
 * choose a mode and go through one shared template; the resolve and literalize ones first return
 * the input as it is when its map has no placeholder metadata. Text parts pass through, while a
 * projected code part becomes literal text or stays a code, and the entries behind those turned
 * into text are dropped at the end.
 */
#include "placeholder/tagged_text.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "pavix/common/small_set.hpp"
#include "placeholder/projection_errors.hpp"
#include "placeholder/projection_format.hpp"

namespace pavix::placeholder {
namespace {

using unit::SegmentPart;
using unit::TagMap;
using unit::TagMapEntry;

// Both modes run the same key, token, order and text checks; only Resolve also needs a standalone
// kind and an original text for the runtime placeholders.
enum class Mode { Resolve, Literalize };

// Keys of one text's tag map or code parts: a text holds a handful.
template <class Key>
using KeySet = SmallSet<Key, 16>;

// The entry of `key` in `tag_map`, or null: a short map is searched in place, a long one
// through an index made on first use.
class EntryLookup {
 public:
  explicit EntryLookup(const TagMap& tag_map) : tag_map_(tag_map) {}

  const TagMapEntry* find(std::string_view key) {
    if (tag_map_.size() <= kLinear) {
      for (const auto& [each, entry] : tag_map_)
        if (each == key) return &entry;
      return nullptr;
    }
    // An empty index means it is not built yet: only maps of more than kLinear entries get here,
    // so a built one is never empty.
    if (index_.empty()) {
      index_.reserve(tag_map_.size());
      for (const auto& [each, entry] : tag_map_) index_.emplace(each, &entry);
    }
    auto found = index_.find(key);
    return found == index_.end() ? nullptr : found->second;
  }

 private:
  static constexpr std::size_t kLinear = 16;
  const TagMap& tag_map_;
  // Views and pointers into tag_map_, which must not change while lookups go on.
  std::unordered_map<std::string_view, const TagMapEntry*> index_;
};

// Whether the pieces read so far spell the start of `text`, without building their copy.
class TextMatch {
 public:
  explicit TextMatch(std::string_view text) : text_(text) {}
  void add(std::string_view piece) {
    // A piece longer than what is left fails too: after "a" of "ab", the piece "bc" is compared
    // with "b". One mismatch is final.
    if (!same_ || text_.substr(at_, piece.size()) != piece) {
      same_ = false;
      return;
    }
    at_ += piece.size();
  }
  bool whole() const { return same_ && at_ == text_.size(); }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  bool same_ = true;
};

// Shared walk of resolution and literalisation; they differ in what a projected code
// part turns into and which entries are consumed. A non-const input is given up by its
// caller: its codes and text are moved into the result instead of copied.
template <class Input>
TaggedText undo_projection(Input& input, Mode mode, TokenOrder order) {
  constexpr bool consume = !std::is_const_v<Input>;
  {
    // With a repeated key, by_key would answer with the first entry only and the second would
    // still pass as referenced.
    KeySet<std::string_view> keys;
    for (const auto& [key, entry] : input.tag_map) {
      if (!keys.insert(key)) fail_duplicate_tag_map_key(key);
    }
  }
  if (input.parts.empty()) {
    if (!input.tag_map.empty()) fail_unreferenced_tag_map_entry(input.tag_map.front().second.id);
    if constexpr (consume) return TaggedText{std::move(input.text), {}, {}};
    return TaggedText{input.text, {}, {}};
  }

  TextMatch rebuilt(input.text);
  std::string resolved;
  unit::SegmentParts parts;
  parts.reserve(input.parts.size());
  KeySet<std::string_view> referenced;
  KeySet<std::string_view> consumed;
  std::uint64_t expected = 1;
  KeySet<std::uint64_t> numbers;  // TokenOrder::any
  std::optional<std::string> prefix;
  EntryLookup by_key(input.tag_map);

  for (const auto& part : input.parts) {
    if (!part.code) {
      rebuilt.add(part.value);
      if (mode == Mode::Resolve) resolved += part.value;
      append_text_part(parts, part.value);
      continue;
    }
    if (!referenced.insert(part.value)) fail_duplicate_code_part_reference(part.value);
    const TagMapEntry* found = by_key.find(part.value);
    if (found == nullptr) fail_missing_tag_map_entry(part.value);
    const TagMapEntry& entry = *found;
    // A code without metadata stays as it is: it adds nothing to the rebuilt text and takes no
    // number in the sequence.
    auto metadata = read_placeholder_metadata(entry);
    if (!metadata) {
      parts.push_back(part);
      continue;
    }
    rebuilt.add(metadata->token);
    ProjectedToken token = parse_projected_token(metadata->token);
    // Under TokenOrder::any the numbers 3, 1 pass and a second 3 fails; under TokenOrder::text the
    // numbers 1, 3 fail at the second token, where 2 is expected.
    if (order == TokenOrder::any) {
      if (metadata->sequence != token.number) {
        fail_projected_sequence_mismatch(metadata->sequence, token.number);
      }
      if (!numbers.insert(token.number)) fail_repeated_projected_token(metadata->token);
    } else if (metadata->sequence != token.number || token.number != expected) {
      fail_projected_sequence_mismatch(expected, token.number);
    }
    if (prefix && *prefix != token.prefix) fail_invalid_projected_token(metadata->token);
    if (!prefix) prefix = std::move(token.prefix);
    ++expected;
    if (mode == Mode::Literalize) {
      append_text_part(parts, metadata->token);
      consumed.insert(part.value);
      continue;
    }
    // The code stays a part, but its token is left out of the resolved text.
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

  // Checked before input.text is moved below, since the match holds a view of it.
  if (!rebuilt.whole()) fail_text_parts_mismatch();
  for (const auto& [key, entry] : input.tag_map) {
    if (!referenced.contains(key)) fail_unreferenced_tag_map_entry(entry.id);
  }

  TagMap tag_map;
  // Cannot underflow: each consumed key was found in the map, and the map's keys are unique.
  tag_map.reserve(input.tag_map.size() - consumed.size());
  for (auto& [key, entry] : input.tag_map) {
    // Tested before the key is moved out; the set's own views point into input.parts, which is
    // left untouched.
    if (consumed.contains(key)) continue;
    if constexpr (consume)
      tag_map.emplace_back(std::move(key), std::move(entry));
    else
      tag_map.emplace_back(key, entry);
    strip_placeholder_attributes(tag_map.back().second);
  }
  // Literal tokens leave the text as it stands.
  if (mode == Mode::Literalize) {
    if constexpr (consume)
      resolved = std::move(input.text);
    else
      resolved = input.text;
  }
  return TaggedText{std::move(resolved), std::move(parts), std::move(tag_map)};
}

}  // namespace

void append_text_part(unit::SegmentParts& parts, std::string_view text) {
  if (text.empty()) return;
  // Merging keeps text parts from standing side by side: "Hi ", a resolved "%s" and "!" end as the
  // single part "Hi %s!".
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

TaggedText resolve_tagged_text(TaggedText&& input, TokenOrder order) {
  if (!has_placeholder_metadata(input.tag_map)) return std::move(input);
  // The named parameter is a non-const lvalue, so Input is deduced without const and the moving
  // branches are compiled in.
  return undo_projection(input, Mode::Resolve, order);
}

TaggedText literalize_tagged_text(TaggedText&& input, TokenOrder order) {
  if (!has_placeholder_metadata(input.tag_map)) return std::move(input);
  return undo_projection(input, Mode::Literalize, order);
}

}  // namespace pavix::placeholder
