// The stored format of a unit in the translation memory: one unit and target locale as one
// translation_units row with its tag, part and comment rows, and those rows back as a unit.
// What has no column of its own travels in the unit row's extensions object under six
// reserved keys. Plain values only, so a whole batch is encoded or decoded without the
// interpreter.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pavix/common/errors.hpp"
#include "unit/unit_record.hpp"

namespace pavix::db {

inline constexpr std::string_view kMetaKey = "_pavix_meta";
inline constexpr std::string_view kPluralExtensionsKey = "_pavix_plural_extensions";
inline constexpr std::string_view kPluralPresentKey = "_pavix_plural_present";
inline constexpr std::string_view kPreviousContextKey = "_pavix_previous_context";
inline constexpr std::string_view kNextContextKey = "_pavix_next_context";
inline constexpr std::string_view kTagOriginalTextPresenceKey = "_pavix_tag_original_text_presence";

bool is_reserved_key(std::string_view key);

// A JSON value of a stored object. `other` is a value the format never writes where it is
// read (a fraction, an integer beyond 64 bits): `text` holds its text form.
struct JsonValue {
  enum class Kind : std::uint8_t { null, boolean, integer, text, list, object, other };
  Kind kind = Kind::null;
  bool truth = false;
  std::int64_t integer = 0;
  std::string text;
  std::vector<JsonValue> items;
  std::vector<std::pair<std::string, JsonValue>> members;

  static JsonValue of_text(std::string value);
  static JsonValue of_integer(std::int64_t value);
  static JsonValue of_bool(bool value);
  static JsonValue of_pairs(const unit::StringPairs& pairs);
};

using JsonObject = std::vector<std::pair<std::string, JsonValue>>;

// Appends the compact JSON text of a value (separators "," and ":", no ASCII escaping).
void append_json(std::string& out, const JsonValue& value);
void append_json(std::string& out, const JsonObject& object);

// ---- rows ---------------------------------------------------------------------------------

struct UnitRow {
  std::string load_id;
  std::string id;
  std::string unit_key;
  std::string source_text;
  std::optional<std::string> target_text;
  std::string source_locale;
  std::string target_locale;
  std::string status;
  std::string previous_source;
  std::string next_source;
  std::string project;
  std::string domain;
  std::int64_t usage_count = 0;
  std::string plural_variant;
  std::optional<std::int64_t> plural_count;
  std::string plural_category;
  JsonObject extensions;
  std::string source_match_text;
  std::string placeholder_signature;
  std::int64_t placeholder_index_version = 0;
};

struct TagRow {
  std::string tag_id;
  std::string tag_type;
  std::int64_t position = 0;
  std::int64_t tag_order = 0;
  std::string attribute_data;
  std::string pair_id;
  std::string original_name;
  std::string original_text;
  unit::StringPairs attributes;
  bool is_source = false;
};

struct PartRow {
  bool is_source = false;
  std::int64_t position = 0;
  std::string part_type;
  std::string value;
};

struct CommentRow {
  std::string context;
  std::string timestamp;
  std::string context_key;
  std::string system;
  std::string project;
  std::string creator_id;
  unit::StringPairs extensions;
};

// The rows of one unit for one target locale. The tag, part and comment rows carry the unit
// row's load_id and source_locale when staged.
struct RowSet {
  UnitRow unit;
  std::vector<TagRow> tags;
  std::vector<PartRow> parts;
  std::vector<CommentRow> comments;
};

// What a row set is made with besides the unit.
struct RowSetContext {
  std::string_view source_locale;
  std::string_view target_locale;
  std::string_view project;  // empty: from the unit's "project" extension, then its comments
  std::string_view domain;   // empty: from the unit's "domain" extension
};

// The unit seen from one of its targets (the unit's single target, status, meta, plural,
// target tags, comments and extensions taken from the target where it has them).
unit::UnitRecord target_view(const unit::UnitRecord& unit, const unit::TargetRecord& target);

// The rows of a unit's single target (its `targets` are not read), with two fresh random
// UUIDs as load_id and id. Throws the placeholder engine's errors on the source.
RowSet serialize_unit(std::string_view unit_key, const unit::UnitRecord& unit,
                      const RowSetContext& context);

// A fresh random (version 4) UUID in lower-case hyphenated form.
std::string random_uuid();

// ---- reading back -------------------------------------------------------------------------

struct StoredUnit {
  std::string unit_key;
  std::string source_text;
  std::optional<std::string> target_text;
  std::string status;
  std::string previous_source;
  std::string next_source;
  std::int64_t usage_count = 0;
  std::string plural_variant;
  std::optional<std::int64_t> plural_count;
  std::string plural_category;
  JsonValue extensions;
  std::string project;
  std::string domain;
};

struct StoredTag {
  std::string tag_id;
  std::string tag_type;
  std::int64_t position = 0;
  std::int64_t tag_order = 0;
  std::string attribute_data;
  std::string pair_id;
  std::string original_name;
  std::string original_text;
  JsonValue attributes;
  bool is_source = false;
};

struct StoredPart {
  bool is_source = false;
  std::string part_type;
  std::string value;
};

struct StoredComment {
  std::string context;
  std::string timestamp;
  std::string context_key;
  std::string system;
  std::string project;
  std::string creator_id;
  JsonValue extensions;
};

struct StoredRows {
  StoredUnit unit;
  std::vector<StoredTag> tags;
  std::vector<StoredPart> parts;
  std::vector<StoredComment> comments;
};

// Thrown for a stored integer text that is not a decimal integer; raised as ValueError.
struct StoredValueError : ValueError {
  using ValueError::ValueError;
};

// The unit the rows describe, with a single target. Tolerant of what it finds in the JSON
// values (unexpected kinds read as empty or absent, unknown enumeration texts as the
// fallback member); a meta integer stored as a text of no decimal integer throws
// StoredValueError.
unit::UnitRecord deserialize_unit(const StoredRows& rows);

}  // namespace pavix::db
