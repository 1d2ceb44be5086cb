#include "placeholder/unit_operations.hpp"

#include <atomic>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "placeholder/nothing_to_project.hpp"
#include "placeholder/projection_errors.hpp"
#include "placeholder/projection_format.hpp"
#include "placeholder/start_bytes.hpp"
#include "placeholder/tagged_text.hpp"
#include "placeholder/target_resolution.hpp"

namespace pavix::placeholder {

using unit::SegmentParts;
using unit::TagMap;
using unit::TagsRecord;
using unit::TargetRecord;
using unit::TargetTagsRecord;
using unit::UnitRecord;
namespace {

// Projects (text, parts, map) in place; returns false when the text is left as it was. A
// source gives its token prefix in `prefix`; a target is numbered by its source's `numbering`.
bool project_in_place(std::string& text, SegmentParts& parts, TagMap& tag_map,
                      const ProjectionSettings& settings,
                      std::span<const std::string_view> unprojected_texts = {},
                      std::string* prefix = nullptr, const SourceNumbering* numbering = nullptr) {
  if (parts.empty() && tag_map.empty()) {
    // A text without codes changes exactly when something in it is projected.
    Projection projected = project_plain_text(text, settings, unprojected_texts, numbering);
    if (prefix) *prefix = std::move(projected.token_prefix);
    if (projected.tag_map.empty()) return false;
    text = std::move(projected.text);
    parts = std::move(projected.parts);
    tag_map = std::move(projected.tag_map);
    return true;
  }
  Projection projected =
      project_tagged_text(TaggedText{text, parts, tag_map}, settings, unprojected_texts, numbering);
  if (prefix) *prefix = std::move(projected.token_prefix);
  if (parts.empty() && tag_map.empty() && projected.tag_map.empty()) return false;
  // A text with codes and nothing to project comes back as it was.
  if (projected.text == text && projected.parts == parts && projected.tag_map == tag_map)
    return false;
  text = std::move(projected.text);
  parts = std::move(projected.parts);
  tag_map = std::move(projected.tag_map);
  return true;
}

void assign(std::string& text, SegmentParts& parts, TagMap& tag_map, TaggedText&& result) {
  text = std::move(result.text);
  parts = std::move(result.parts);
  tag_map = std::move(result.tag_map);
}

// A target whose codes have no text to belong to cannot be made consistent.
void check_target_has_text(const TargetRecord& target) {
  if (!target.text && target.tags && !target.tags->empty()) fail_text_parts_mismatch();
}

// The resolved text of a target: a target that carries projected codes is read as the text
// it stands for, so that projecting a projected unit again chooses the same token prefix. A
// target whose codes do not resolve is read as it stands (its own projection reports that).
std::string resolved_target_text(const std::string& text, const SegmentParts& parts,
                                 const TagMap& tag_map) {
  if (!has_placeholder_metadata(tag_map)) return text;
  try {
    return unproject_tagged_text(TaggedText{text, parts, tag_map}, TokenOrder::any).text;
  } catch (const PlaceholderError&) {
    return text;
  }
}

// The resolved texts of the unit's targets. A target resolved as plain text is searched for
// the source's tokens, so the source's tokens must not match token-like text already in any
// of them: a target left as it is (targets not projected, or nothing found to project) keeps
// such text literally. Targets projected on their own are resolved through their own codes.
// `tags` are the unit's tags, taken out of the unit for the projection. A target whose codes
// carry no projection is read where it stands; the others are resolved into `resolved`.
std::vector<std::string_view> target_texts(const UnitRecord& unit, const TagsRecord& tags,
                                           std::vector<std::string>& resolved) {
  std::vector<std::string_view> texts;
  texts.reserve(unit.targets.size() + 1);
  resolved.reserve(unit.targets.size() + 1);  // views into it stay valid
  const auto add = [&](const std::string& text, const SegmentParts& parts, const TagMap& tag_map) {
    if (!has_placeholder_metadata(tag_map)) {
      texts.emplace_back(text);
      return;
    }
    texts.emplace_back(resolved.emplace_back(resolved_target_text(text, parts, tag_map)));
  };
  if (unit.target) add(*unit.target, tags.target_parts, tags.target_tag_map);
  for (const auto& target : unit.targets) {
    if (!target.text) continue;
    if (target.tags)
      add(*target.text, target.tags->parts, target.tags->tag_map);
    else
      texts.emplace_back(*target.text);
  }
  return texts;
}

// Returns whether any text of the unit was projected; when not, the unit is as it came.
bool project_unit(UnitRecord& unit, const ProjectionSettings& settings) {
  if (has_nothing_to_project(unit, settings)) return false;
  const bool had_tags = unit.tags.has_value();
  TagsRecord tags = had_tags ? std::move(*unit.tags) : TagsRecord{};
  // The targets are only read here, before any of them is projected.
  std::vector<std::string> resolved;
  const std::vector<std::string_view> avoid = target_texts(unit, tags, resolved);
  std::string prefix;
  bool changed = project_in_place(unit.source, tags.source_parts, tags.source_tag_map, settings,
                                  avoid, &prefix);
  // A unit without targets needs no numbering of its source's tokens.
  if (settings.project_targets && (unit.target || !unit.targets.empty())) {
    // The source's prefix was chosen clear of every target's text, so the targets share it.
    const SourceNumbering numbering(tags.source_tag_map, std::move(prefix));
    if (unit.target) {
      changed |= project_in_place(*unit.target, tags.target_parts, tags.target_tag_map, settings,
                                  {}, nullptr, &numbering);
    }
    for (auto& target : unit.targets) {
      check_target_has_text(target);
      if (!target.text) continue;
      TargetTagsRecord target_tags = target.tags ? std::move(*target.tags) : TargetTagsRecord{};
      bool had = target.tags.has_value();
      if (project_in_place(*target.text, target_tags.parts, target_tags.tag_map, settings, {},
                           nullptr, &numbering)) {
        had = true;
        changed = true;
      }
      if (had) target.tags = std::move(target_tags);
    }
  }
  if (had_tags || !tags.empty()) {
    unit.tags = std::move(tags);
  } else {
    unit.tags.reset();
  }
  return changed;
}

void resolve_target(TargetRecord& target, TargetContext* context) {
  check_target_has_text(target);
  if (!target.text) return;
  if (target.tags && !target.tags->empty()) {
    auto& tags = *target.tags;
    assign(
        *target.text, tags.parts, tags.tag_map,
        (resolve_tagged_text(TaggedText{*target.text, tags.parts, tags.tag_map}, TokenOrder::any)));
    return;
  }
  if (!context) return;
  auto resolved = context->resolve(*target.text);
  if (!resolved) return;
  TargetTagsRecord tags;
  assign(*target.text, tags.parts, tags.tag_map, std::move(*resolved));
  target.tags = std::move(tags);
}

UnitRecord resolve_unit(UnitRecord unit) {
  if (!unit.tags) {
    for (auto& target : unit.targets) resolve_target(target, nullptr);
    return unit;
  }
  TagsRecord& tags = *unit.tags;
  TagMap unresolved_source_map = tags.source_tag_map;
  assign(unit.source, tags.source_parts, tags.source_tag_map,
         (resolve_tagged_text(TaggedText{unit.source, tags.source_parts, tags.source_tag_map})));
  TargetContext context(std::move(unresolved_source_map), {}, unit.source);
  if (unit.target) {
    if (!tags.target_tag_map.empty() || !tags.target_parts.empty()) {
      assign(*unit.target, tags.target_parts, tags.target_tag_map,
             (resolve_tagged_text(TaggedText{*unit.target, tags.target_parts, tags.target_tag_map},
                                  TokenOrder::any)));
    } else if (auto resolved = context.resolve(*unit.target)) {
      assign(*unit.target, tags.target_parts, tags.target_tag_map, std::move(*resolved));
    }
  }
  for (auto& target : unit.targets) resolve_target(target, &context);
  return unit;
}

// Literalisation keeps the text itself; only the parts and the tag map change.
void literalize_in_place(const std::string& text, SegmentParts& parts, TagMap& tag_map,
                         TokenOrder order) {
  TaggedText result = (literalize_tagged_text(TaggedText{text, parts, tag_map}, order));
  parts = std::move(result.parts);
  tag_map = std::move(result.tag_map);
}

UnitRecord literalize_unit(UnitRecord unit) {
  if (unit.tags) {
    TagsRecord& tags = *unit.tags;
    literalize_in_place(unit.source, tags.source_parts, tags.source_tag_map, TokenOrder::text);
    if (unit.target) {
      literalize_in_place(*unit.target, tags.target_parts, tags.target_tag_map, TokenOrder::any);
    }
  }
  for (auto& target : unit.targets) {
    if (!target.tags) continue;
    check_target_has_text(target);
    if (target.text) {
      literalize_in_place(*target.text, target.tags->parts, target.tags->tag_map, TokenOrder::any);
    }
  }
  return unit;
}

// The road of units without codes (see take_packed_road), and how many went straight.
std::atomic<PackedRoad> packed_road{PackedRoad::straight};
std::atomic<std::uint64_t> straight_units{0};

// Scratch for the texts of the unit being projected straight, kept by the thread from unit to
// unit.
thread_local unit::PackedTextCodes source_codes;
thread_local unit::PackedTextCodes target_codes;

// The scans of the texts of the unit being projected straight, kept by the thread from unit
// to unit: the source's, the legacy target's, then each target's.
thread_local std::vector<ScannedText> scans;

// Scans `text` from where its reader saw its first placeholder opener (`mark`), or from where
// a look for one finds it.
void scan_text(std::string_view text, const unit::OpenerMark& mark,
               const ProjectionSettings& settings, ScannedText& out) {
  const std::optional<std::size_t> first = mark.first_in(text);
  scan_placeholders_from(text, first ? *first : next_start_byte(text, 0), settings.options, out,
                         DateDirectives::each_a_placeholder);
}

// Whether `text`, which stays as it is beside the projected ones, holds kTokenOpening.
bool holds_token_opening(std::string_view text, const unit::OpenerMark& mark) {
  const std::optional<std::size_t> first = mark.first_in(text);
  if (first && *first == text.size()) return false;
  return text.find(kTokenOpening, first.value_or(0)) != std::string_view::npos;
}

// project_unit for a unit that carries no codes (neither its texts nor its targets), its
// texts projected straight into packed form. Every text is scanned once, first (from where its
// reader saw its first opener, when it did): the source's token prefix must be clear of every
// text of the unit, which the scans tell. Then the source is projected, and each target
// numbered by the source's tokens. The unit's codes and each target's go into the unit `codes`
// has open, as take() packs the record road's.
bool project_plain_unit_packed(UnitRecord& unit, const ProjectionSettings& settings,
                               unit::PackedBatchCodes& codes) {
  const bool numbered = settings.project_targets && (unit.target || !unit.targets.empty());
  if (scans.size() < unit.targets.size() + 2) scans.resize(unit.targets.size() + 2);
  ScannedText& source = scans[0];
  scan_text(unit.source, unit.source_openers, settings, source);
  bool token_like = source.token_like;
  // The targets, when projected, are scanned in the same order as they are projected after.
  if (unit.target) {
    if (numbered) {
      scan_text(*unit.target, unit.target_openers, settings, scans[1]);
      token_like |= scans[1].token_like;
    } else {
      token_like |= holds_token_opening(*unit.target, unit.target_openers);
    }
  }
  for (std::size_t i = 0; i < unit.targets.size(); ++i) {
    const TargetRecord& target = unit.targets[i];
    if (!target.text) continue;
    if (numbered) {
      scan_text(*target.text, target.text_openers, settings, scans[i + 2]);
      token_like |= scans[i + 2].token_like;
    } else {
      token_like |= holds_token_opening(*target.text, target.text_openers);
    }
  }
  // Only a text that holds a token's opening makes the prefix anything but the plain one.
  std::string prefix;
  if (token_like) {
    std::vector<std::string_view> avoid;
    avoid.reserve(unit.targets.size() + 1);
    if (unit.target) avoid.emplace_back(*unit.target);
    for (const TargetRecord& target : unit.targets)
      if (target.text) avoid.emplace_back(*target.text);
    prefix = choose_token_prefix(unit.source, avoid);
  } else {
    prefix = kPlainTokenPrefix;
  }
  // Kept by the thread from unit to unit, with its storage.
  thread_local SourceNumbering numbering{std::string()};
  bool changed = project_scanned_text_packed(unit.source, source, settings, prefix, source_codes,
                                             nullptr, numbered ? &numbering : nullptr);
  target_codes.clear();
  if (numbered && unit.target) {
    changed |= project_scanned_text_packed(*unit.target, scans[1], settings, prefix, target_codes,
                                           &numbering);
  }
  codes.write_tags([&](std::string& packed) {
    if (!source_codes.empty() || !target_codes.empty())
      unit::append_packed_unit_codes(source_codes, target_codes, packed);
  });
  for (std::size_t i = 0; i < unit.targets.size(); ++i) {
    TargetRecord& target = unit.targets[i];
    codes.write_target_tags([&](std::string& packed) {
      if (!numbered || !target.text) return;
      if (!project_scanned_text_packed(*target.text, scans[i + 2], settings, prefix, target_codes,
                                       &numbering))
        return;
      changed = true;
      unit::append_packed_target_codes(target_codes, packed);
    });
  }
  return changed;
}

// A unit whose only codes are its source's, as its reader gave them (codes_as_read), with no
// target of any kind: the units of pages and documents.
bool source_codes_as_read(const UnitRecord& unit) {
  if (!unit.tags || unit.target || !unit.targets.empty()) return false;
  const TagsRecord& tags = *unit.tags;
  return tags.target_tag_map.empty() && tags.target_parts.empty() &&
         codes_as_read(unit.source, tags.source_parts, tags.source_tag_map);
}

// project_unit for such a unit, its source's codes written straight into packed form.
bool project_coded_source_packed(UnitRecord& unit, const ProjectionSettings& settings,
                                 unit::PackedBatchCodes& codes) {
  const TagsRecord& tags = *unit.tags;
  const bool changed = project_coded_text_packed(unit.source, tags.source_parts,
                                                 tags.source_tag_map, settings, source_codes);
  target_codes.clear();
  codes.write_tags([&](std::string& packed) {
    unit::append_packed_unit_codes(source_codes, target_codes, packed);
  });
  unit.tags.reset();
  return changed;
}

// The record of a source's viewed codes and parts, as their reader would have made it.
unit::TagsRecord tags_of(std::span<const CodeAsRead> viewed_codes,
                         std::span<const PartAsRead> viewed_parts) {
  const auto owned = [](std::optional<std::string_view> value) {
    return value ? std::optional<std::string>(*value) : std::nullopt;
  };
  unit::TagsRecord tags;
  tags.source_tag_map.reserve(viewed_codes.size());
  for (const CodeAsRead& code : viewed_codes) {
    unit::TagMapEntry entry;
    entry.id = code.id;
    entry.kind = code.kind;
    entry.attributes = code.attributes;
    entry.attribute_data = code.attribute_data;
    entry.position = code.position;
    entry.order = code.order;
    entry.pair_id = owned(code.pair_id);
    entry.original_name = owned(code.original_name);
    entry.original_text = owned(code.original_text);
    tags.source_tag_map.emplace_back(std::string(code.key), std::move(entry));
  }
  tags.source_parts.reserve(viewed_parts.size());
  for (const PartAsRead& part : viewed_parts)
    tags.source_parts.push_back({part.code, std::string(part.value)});
  return tags;
}

}  // namespace

UnitRecord project_data_record(UnitRecord unit, const ProjectionSettings& settings) {
  project_unit(unit, settings);
  return unit;
}

bool project_data_record_in_place(UnitRecord& unit, const ProjectionSettings& settings) {
  return project_unit(unit, settings);
}

bool project_data_record_packed(UnitRecord& unit, const ProjectionSettings& settings,
                                unit::PackedBatchCodes& codes) {
  const bool straight = packed_road.load(std::memory_order_relaxed) == PackedRoad::straight &&
                        (!has_inline_codes(unit) || source_codes_as_read(unit));
  if (!straight) {
    const bool changed = project_unit(unit, settings);
    codes.take(unit);
    return changed;
  }
  // Looked at once: project_unit would look at the unit again only to leave it as it is.
  if (has_nothing_to_project(unit, settings, Marks::trusted)) {
    codes.take(unit);
    return false;
  }
  straight_units.fetch_add(1, std::memory_order_relaxed);
  try {
    if (!unit.tags) return project_plain_unit_packed(unit, settings, codes);
    return project_coded_source_packed(unit, settings, codes);
  } catch (...) {
    codes.discard_open_unit();
    throw;
  }
}

bool project_viewed_source_packed(UnitRecord& unit, std::span<const CodeAsRead> viewed_codes,
                                  std::span<const PartAsRead> viewed_parts,
                                  const ProjectionSettings& settings,
                                  unit::PackedBatchCodes& codes) {
  if (packed_road.load(std::memory_order_relaxed) == PackedRoad::records ||
      !codes_as_read(unit.source, viewed_parts, viewed_codes)) {
    unit.tags = tags_of(viewed_codes, viewed_parts);
    return project_data_record_packed(unit, settings, codes);
  }
  straight_units.fetch_add(1, std::memory_order_relaxed);
  try {
    const bool changed =
        project_coded_text_packed(unit.source, viewed_parts, viewed_codes, settings, source_codes);
    target_codes.clear();
    codes.write_tags([&](std::string& packed) {
      unit::append_packed_unit_codes(source_codes, target_codes, packed);
    });
    return changed;
  } catch (...) {
    codes.discard_open_unit();
    throw;
  }
}

PackedRoad take_packed_road(PackedRoad road) {
  return packed_road.exchange(road);
}

PackedRoad packed_road_taken() {
  return packed_road.load(std::memory_order_relaxed);
}

std::uint64_t units_projected_straight() {
  return straight_units.load();
}

std::uint64_t texts_looked_through_from_marks() {
  return texts_answered_by_marks();
}

UnitRecord resolve_data_record(UnitRecord unit) {
  return resolve_unit(std::move(unit));
}

UnitRecord literalize_data_record(UnitRecord unit) {
  return literalize_unit(std::move(unit));
}

bool has_inline_codes(const unit::UnitRecord& unit) {
  if (unit.tags) return true;
  for (const auto& target : unit.targets) {
    if (target.tags) return true;
  }
  return false;
}

}  // namespace pavix::placeholder
