// The native form of one translation unit. Every reader of the format engines produces it,
// every writer and the data-model builders consume it, and it holds no interpreter object, so
// it is built, rewritten and dropped with the interpreter lock released.
//
// The records mirror the package's data-model classes field for field, in their declared
// order (Data, TargetData, Tags, TargetTags, TieData, Plural, Meta, Comment, Origin,
// AdjacentContext). They are plain values: a copy is a deep copy, `==` compares every field,
// and moving a record hands it on. Parts that are usually absent are boxed (OptionalBox),
// so they cost a pointer while absent. A record never carries its unit id; the id travels beside
// it. Lists keep the order in which they were read. Keys (target locales, tag-map keys,
// extension and attribute keys) may repeat: the records do not check it, builders of
// interpreter dicts let the last value win at the first position, writers refuse repeats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "unit/optional_box.hpp"
#include "unit/status.hpp"
#include "unit/tag_kind.hpp"

namespace pavix::unit {

// (key, value) texts in order; the native form of every `extensions` and `attributes` dict.
using StringPairs = std::vector<std::pair<std::string, std::string>>;

// One inline code (TieData). `kind` is TieData.type as a tag-kind number.
struct TagMapEntry {
  std::string id;
  TagKind kind = kPlaceholderStandalone;
  StringPairs attributes;
  std::string attribute_data;
  std::int64_t position = 0;
  std::int64_t order = 0;
  std::optional<std::string> pair_id;
  std::optional<std::string> original_name;
  std::optional<std::string> original_text;

  bool operator==(const TagMapEntry&) const = default;
};

// A tag map in mapping order: (key, entry). The key is what code parts name; it need not
// equal the entry's id.
using TagMap = std::vector<std::pair<std::string, TagMapEntry>>;

// A segment part: a text part (`code` false, `value` is TextPart.value) or a code part
// (`code` true, `value` is CodePart.ref, a key of the tag map beside the part list).
struct SegmentPart {
  bool code = false;
  std::string value;

  static SegmentPart text(std::string v) { return {false, std::move(v)}; }
  static SegmentPart reference(std::string r) { return {true, std::move(r)}; }
  bool operator==(const SegmentPart&) const = default;
};

using SegmentParts = std::vector<SegmentPart>;

// Inline codes of a unit's source and legacy target (Tags).
struct TagsRecord {
  TagMap source_tag_map;
  TagMap target_tag_map;
  SegmentParts source_parts;
  SegmentParts target_parts;

  bool empty() const {
    return source_tag_map.empty() && target_tag_map.empty() && source_parts.empty() &&
           target_parts.empty();
  }
  bool operator==(const TagsRecord&) const = default;
};

// Inline codes of one target (TargetTags).
struct TargetTagsRecord {
  TagMap tag_map;
  SegmentParts parts;

  bool empty() const { return tag_map.empty() && parts.empty(); }
  bool operator==(const TargetTagsRecord&) const = default;
};

struct PluralRecord {
  std::string variant;
  std::optional<std::int64_t> count;
  std::optional<NativePluralCategory> category;
  StringPairs extensions;

  bool operator==(const PluralRecord&) const = default;
};

// Always present on a unit and a target; empty when every field is absent and there are no
// extensions (writers leave an empty one out).
struct MetaRecord {
  std::optional<std::int64_t> usage_count;
  std::optional<std::string> last_used;
  std::optional<std::string> first_used;
  std::optional<std::string> created;
  std::optional<std::string> updated;
  std::optional<std::int64_t> max_length;
  std::optional<std::int64_t> min_length;
  StringPairs extensions;

  bool empty() const {
    return !usage_count && !last_used && !first_used && !created && !updated && !max_length &&
           !min_length && extensions.empty();
  }
  bool operator==(const MetaRecord&) const = default;
};

struct OriginRecord {
  std::optional<std::string> system;
  std::optional<std::string> project;
  std::optional<std::string> creator_id;
  StringPairs extensions;

  bool operator==(const OriginRecord&) const = default;
};

struct CommentRecord {
  std::string context;  // the note itself
  std::optional<std::string> timestamp;
  OptionalBox<OriginRecord> origin;
  std::optional<std::string> context_key;
  StringPairs extensions;

  bool operator==(const CommentRecord&) const = default;
};

using CommentRecords = std::vector<CommentRecord>;

// The unit before or after this one.
struct AdjacentContextRecord {
  std::optional<std::string> unit_id;
  std::optional<std::string> source;
  std::optional<std::string> target;
  StringPairs extensions;

  bool operator==(const AdjacentContextRecord&) const = default;
};

// One entry of a unit's `targets`: becomes TargetData under `locale`.
// Whether a caller set a translation since the unit was read, which decides between a unit's
// two translations of one locale (pavix/common/which_translation.hpp). It is no part of the
// unit's value: records compare equal whatever it holds.
struct EditMark {
  bool set = false;
  bool operator==(const EditMark&) const { return true; }
};

// Where the reader that decoded a text saw its first byte that can begin a placeholder ("{",
// "$", "%", "\\", "~"), or that it holds none: projection then starts there, or leaves the
// text alone, without looking through it again. A mark is trusted only while the text keeps
// the size it had when marked, so a text changed afterwards is looked through as any other;
// a reader sets it last, on the text it hands over. Like EditMark, no part of the unit's value.
struct OpenerMark {
  static constexpr std::uint32_t kUnmarked = UINT32_MAX;
  std::uint32_t first = kUnmarked;  // the first opener's byte offset; the size when none
  std::uint32_t size = 0;

  // The mark of a text of `size` bytes whose first opener lies at `first` (`size` for none).
  static OpenerMark at(std::size_t first, std::size_t size) {
    if (size >= kUnmarked) return {};
    return {static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(size)};
  }
  // The first opener of `text` (its size when it holds none), when the mark is `text`'s.
  std::optional<std::size_t> first_in(std::string_view text) const {
    if (first == kUnmarked || size != text.size()) return std::nullopt;
    return first;
  }
  bool operator==(const OpenerMark&) const { return true; }
};

struct TargetRecord {
  std::string locale;
  std::optional<std::string> text;
  OpenerMark text_openers{};
  EditMark text_edited{};
  std::optional<NativeStatus> status{};  // absent: TranslationStatus.UNKNOWN
  OptionalBox<TargetTagsRecord> tags{};
  OptionalBox<PluralRecord> plural{};
  MetaRecord meta{};
  CommentRecords comments{};
  StringPairs extensions{};

  bool operator==(const TargetRecord&) const = default;
};

// One unit (Data). An absent optional text and an empty one are different values.
struct UnitRecord {
  std::string source;
  std::optional<std::string> target;
  OpenerMark source_openers;
  OpenerMark target_openers;
  EditMark target_edited;
  std::vector<TargetRecord> targets;
  OptionalBox<PluralRecord> plural;
  OptionalBox<TagsRecord> tags;
  MetaRecord meta;
  std::optional<NativeStatus> status;  // absent: TranslationStatus.UNKNOWN
  CommentRecords comments;
  OptionalBox<AdjacentContextRecord> previous_context;
  OptionalBox<AdjacentContextRecord> next_context;
  StringPairs extensions;

  bool operator==(const UnitRecord&) const = default;
};

}  // namespace pavix::unit
