// Native form of a unit's texts and inline codes. It holds no interpreter object, so the
// engines work on it with the interpreter lock released. Only the fields the placeholder
// engine reads and rewrites are held; the bindings carry every other field of the unit over.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "unit/tag_kind.hpp"

namespace pavix::unit {

using StringPairs = std::vector<std::pair<std::string, std::string>>;

// One inline code (the package's TieData).
struct TagMapEntry {
  std::string id;
  TagKind kind = kPlaceholderStandalone;
  StringPairs attributes;  // in the order of the package's mapping
  std::string attribute_data;
  std::int64_t position = 0;
  std::int64_t order = 0;
  std::optional<std::string> pair_id;
  std::optional<std::string> original_name;
  std::optional<std::string> original_text;

  bool operator==(const TagMapEntry&) const = default;
};

// A tag map in mapping order: (key, entry); code parts name the key.
using TagMap = std::vector<std::pair<std::string, TagMapEntry>>;

// A text part (`code` false, `value` the text) or a code part (`value` the reference).
struct SegmentPart {
  bool code = false;
  std::string value;

  static SegmentPart text(std::string v) { return {false, std::move(v)}; }
  static SegmentPart reference(std::string r) { return {true, std::move(r)}; }
  bool operator==(const SegmentPart&) const = default;
};

using SegmentParts = std::vector<SegmentPart>;

struct TagsRecord {
  TagMap source_tag_map;
  TagMap target_tag_map;
  SegmentParts source_parts;
  SegmentParts target_parts;

  bool empty() const {
    return source_tag_map.empty() && target_tag_map.empty() && source_parts.empty() &&
           target_parts.empty();
  }
};

struct TargetTagsRecord {
  TagMap tag_map;
  SegmentParts parts;

  bool empty() const { return tag_map.empty() && parts.empty(); }
};

struct TargetRecord {
  std::string locale;
  std::optional<std::string> text;
  std::optional<TargetTagsRecord> tags;
};

struct UnitRecord {
  std::string source;
  std::optional<std::string> target;
  std::optional<TagsRecord> tags;
  std::vector<TargetRecord> targets;
};

}  // namespace pavix::unit
