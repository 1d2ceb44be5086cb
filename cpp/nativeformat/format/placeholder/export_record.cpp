#include "placeholder/export_record.hpp"

#include <optional>
#include <string>
#include <unordered_map>

#include "pavix/common/error_table.hpp"
#include "placeholder/error.hpp"
#include "placeholder/projection_errors.hpp"
#include "placeholder/projection_format.hpp"
#include "placeholder/tagged_text.hpp"
#include "placeholder/target_resolution.hpp"

namespace pavix::placeholder {
namespace {

using unit::SegmentParts;
using unit::TagMap;

// Whether the parts rebuild the text (text parts plus the tokens of projected codes). A map
// the strict walk would refuse for another reason (a missing entry, bad metadata) answers
// true, so that the strict walk reports that fault and not an edit.
// The text is compared piece by piece, not rebuilt; a short map is searched in place.
bool parts_reproduce(const std::string& text, const SegmentParts& parts, const TagMap& tag_map) {
  if (parts.empty()) return true;
  constexpr std::size_t kLinear = 16;
  std::unordered_map<std::string_view, const unit::TagMapEntry*> by_key;
  if (tag_map.size() > kLinear) {
    for (const auto& [key, entry] : tag_map) by_key.emplace(key, &entry);
  }
  const auto entry_of = [&](std::string_view key) -> const unit::TagMapEntry* {
    if (tag_map.size() > kLinear) {
      auto found = by_key.find(key);
      return found == by_key.end() ? nullptr : found->second;
    }
    // The first entry of a key, as the index above keeps it.
    for (const auto& [each, entry] : tag_map)
      if (each == key) return &entry;
    return nullptr;
  };
  const std::string_view whole(text);
  std::size_t at = 0;
  bool same = true;
  const auto add = [&](std::string_view piece) {
    if (same && whole.substr(at, piece.size()) == piece) {
      at += piece.size();
    } else {
      same = false;
    }
  };
  for (const auto& part : parts) {
    if (!part.code) {
      add(part.value);
      continue;
    }
    const unit::TagMapEntry* entry = entry_of(part.value);
    if (entry == nullptr) return true;
    try {
      if (auto metadata = read_placeholder_metadata(*entry)) add(metadata->token);
    } catch (const PlaceholderError&) {
      return true;
    }
    if (!same) return false;
  }
  return same && at == whole.size();
}

void assign(std::string& text, SegmentParts& parts, TagMap& tag_map, TaggedText&& result) {
  text = std::move(result.text);
  parts = std::move(result.parts);
  tag_map = std::move(result.tag_map);
}

// Tokens of `text` resolved through the projection recorded in `context_map` and in
// `own_map` (the text's codes before it was edited); a text without tokens stays as it is,
// with no codes.
void resolve_through(std::string& text, SegmentParts& parts, TagMap& tag_map,
                     const TagMap* context_map, TagMap own_map = {},
                     std::string_view source_text = {}) {
  parts.clear();
  tag_map.clear();
  const bool has_context = context_map != nullptr && has_placeholder_metadata(*context_map);
  if (!has_context && !has_placeholder_metadata(own_map)) return;
  TargetContext context(has_context ? *context_map : TagMap{}, std::move(own_map), source_text);
  if (auto resolved = context.resolve(text)) assign(text, parts, tag_map, std::move(*resolved));
}

// The codes of `held` (an edited text's map before its projection was undone) that `tag_map`
// lacks, put back after those it has, without their projection's attributes; a runtime
// placeholder's code stays out (see UnplacedCodes).
void keep_unplaced_codes(TagMap& tag_map, TagMap held) {
  for (auto& [key, entry] : held) {
    bool placed = false;
    for (const auto& [each, _entry] : tag_map) placed = placed || each == key;
    if (placed) continue;
    std::optional<PlaceholderMetadata> metadata;
    try {
      metadata = read_placeholder_metadata(entry);
    } catch (const PlaceholderError&) {
      // Attributes no projection could have written: the code is kept as it is held.
    }
    if (metadata && metadata->kind == ProjectedKind::Runtime) continue;
    strip_placeholder_attributes(entry);
    tag_map.emplace_back(std::move(key), std::move(entry));
  }
}

// An edited text: its stale parts go, its tokens are read against a projection (`source_map`
// and `source_text` as prepare_text takes them).
void prepare_edited_text(std::string& text, SegmentParts& parts, TagMap& tag_map, bool resolve,
                         const TagMap* source_map, std::string_view source_text) {
  if (!resolve) {
    parts.clear();
    tag_map.clear();
    return;
  }
  TagMap own = std::move(tag_map);
  if (source_map == nullptr) {
    resolve_through(text, parts, tag_map, &own);
  } else {
    resolve_through(text, parts, tag_map, source_map, std::move(own), source_text);
  }
}

// One text with its codes. `source_map` is the source's map as imported (null for the source
// itself): a target's tokens are its source's, so a token its own codes lack is the source's.
// `kept_map`, when given, receives the text's map as it was before (for the source, whose
// map its targets read afterwards): taken over when the text is rewritten, copied otherwise.
// `source_text` is a target's source as resolved.
void prepare_text(std::string& text, SegmentParts& parts, TagMap& tag_map, bool resolve,
                  const TagMap* source_map, TagMap* kept_map = nullptr,
                  std::string_view source_text = {},
                  UnplacedCodes unplaced = UnplacedCodes::dropped) {
  if (parts.empty() && tag_map.empty()) {
    if (resolve && source_map != nullptr)
      resolve_through(text, parts, tag_map, source_map, {}, source_text);
    return;
  }
  const TokenOrder order = source_map == nullptr ? TokenOrder::text : TokenOrder::any;
  if (parts_reproduce(text, parts, tag_map)) {
    TaggedText input{std::move(text), std::move(parts), std::move(tag_map)};
    if (kept_map == nullptr) {
      assign(text, parts, tag_map,
             resolve ? resolve_tagged_text(std::move(input), order)
                     : literalize_tagged_text(std::move(input), order));
      return;
    }
    TaggedText result =
        resolve ? resolve_tagged_text(input, order) : literalize_tagged_text(input, order);
    *kept_map = std::move(input.tag_map);
    assign(text, parts, tag_map, std::move(result));
    return;
  }
  // An edited text: its stale parts go, its tokens are read against a projection.
  if (kept_map != nullptr) *kept_map = tag_map;
  // Made literal, a text's codes are its tokens' text, edited or not: none is kept.
  if (unplaced == UnplacedCodes::dropped || !resolve) {
    prepare_edited_text(text, parts, tag_map, resolve, source_map, source_text);
    return;
  }
  TagMap held = tag_map;
  prepare_edited_text(text, parts, tag_map, resolve, source_map, source_text);
  keep_unplaced_codes(tag_map, std::move(held));
}

// Runs `step` for one field, naming the unit and the field in its error.
template <class Step>
void for_field(std::string_view unit_id, std::string_view field, Step&& step) {
  try {
    step();
  } catch (const PlaceholderError& error) {
    throw table_error<PlaceholderError>(error.kind, ErrorCode::placeholder_field_failed,
                                        quote_display(unit_id), field, error.what());
  }
}

}  // namespace

void prepare_export_record_in_place(unit::UnitRecord& unit, bool resolve, std::string_view unit_id,
                                    UnplacedCodes unplaced) {
  unit::TagsRecord empty;
  unit::TagsRecord& tags = unit.tags ? *unit.tags : empty;
  // The source's map as imported, which its targets read: taken over from the source's own
  // step rather than copied, and not kept at all for a unit without targets.
  const bool targets_follow = unit.target.has_value() || !unit.targets.empty();
  TagMap source_map;
  for_field(unit_id, "source", [&] {
    prepare_text(unit.source, tags.source_parts, tags.source_tag_map, resolve, nullptr,
                 targets_follow ? &source_map : nullptr, {}, unplaced);
  });
  if (unit.target) {
    for_field(unit_id, "target", [&] {
      prepare_text(*unit.target, tags.target_parts, tags.target_tag_map, resolve, &source_map,
                   nullptr, unit.source, unplaced);
    });
  }
  if (!unit.tags && !empty.empty()) unit.tags = std::move(empty);
  for (auto& target : unit.targets) {
    for_field(unit_id, "target " + quote_display(target.locale), [&] {
      if (!target.text) {
        if (target.tags && !target.tags->empty()) fail_text_parts_mismatch();
        return;
      }
      unit::TargetTagsRecord target_tags =
          target.tags ? std::move(*target.tags) : unit::TargetTagsRecord{};
      const bool had = target.tags.has_value();
      prepare_text(*target.text, target_tags.parts, target_tags.tag_map, resolve, &source_map,
                   nullptr, unit.source, unplaced);
      if (had || !target_tags.empty()) target.tags = std::move(target_tags);
    });
  }
}

unit::UnitRecord prepare_export_record(unit::UnitRecord unit, bool resolve,
                                       std::string_view unit_id) {
  prepare_export_record_in_place(unit, resolve, unit_id);
  return unit;
}

}  // namespace pavix::placeholder
