/*
 * Translates a unit record into the rows of the translation memory and back. serialize_unit puts
 * what has a column into columns and child rows, and packs the remainder into the extensions JSON
 * under reserved keys; deserialize_unit unpacks both. Many text columns store an absent value as
 * an empty string, so where the difference matters the JSON keeps a note of it. The two directions
 * must therefore agree on the key names and on what an empty column means. target_view merges a
 * unit with one of its targets into a plain unit record of the kind serialize_unit takes.
 */
#include "db/row_codec.hpp"

#include <array>
#include <charconv>
#include <random>

#include "db/match_text.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/text/json_string.hpp"
#include "unit/status.hpp"
#include "unit/tag_kind.hpp"

namespace pavix::db {

using unit::StringPairs;
using unit::UnitRecord;

// deserialize_unit uses this to keep the codec's own entries out of the unit's extensions. A new
// reserved key has to be listed here too, or it would come back as an extension of the unit.
bool is_reserved_key(std::string_view key) {
  static constexpr std::array<std::string_view, 6> kReserved = {
      kMetaKey,        kPluralExtensionsKey,       kPluralPresentKey, kPreviousContextKey,
      kNextContextKey, kTagOriginalTextPresenceKey};
  for (std::string_view reserved : kReserved)
    if (key == reserved) return true;
  return false;
}

JsonValue JsonValue::of_text(std::string value) {
  JsonValue out;
  out.kind = Kind::text;
  out.text = std::move(value);
  return out;
}

JsonValue JsonValue::of_integer(std::int64_t value) {
  JsonValue out;
  out.kind = Kind::integer;
  out.integer = value;
  return out;
}

JsonValue JsonValue::of_bool(bool value) {
  JsonValue out;
  out.kind = Kind::boolean;
  out.truth = value;
  return out;
}

// Copies the pairs in order and does not look for repeated keys.
JsonValue JsonValue::of_pairs(const StringPairs& pairs) {
  JsonValue out;
  out.kind = Kind::object;
  out.members.reserve(pairs.size());
  for (const auto& [key, value] : pairs) out.members.emplace_back(key, of_text(value));
  return out;
}

// Writes members in their stored order without white space. This overload and the one for values
// call each other, so the call depth grows with the nesting of the data.
void append_json(std::string& out, const JsonObject& object) {
  out.push_back('{');
  bool first = true;
  for (const auto& [key, value] : object) {
    if (!first) out.push_back(',');
    first = false;
    text::append_json_string(out, key);
    out.push_back(':');
    append_json(out, value);
  }
  out.push_back('}');
}

void append_json(std::string& out, const JsonValue& value) {
  switch (value.kind) {
    case JsonValue::Kind::null:
      out.append("null");
      return;
    case JsonValue::Kind::boolean:
      out.append(value.truth ? "true" : "false");
      return;
    case JsonValue::Kind::integer: {
      // The longest 64-bit integer, the smallest negative one, takes 20 characters, so the
      // conversion cannot run out of room.
      char buffer[24];
      auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value.integer);
      out.append(buffer, end);
      return;
    }
    case JsonValue::Kind::text:
      text::append_json_string(out, value.text);
      return;
    case JsonValue::Kind::other:
      // The text goes out unquoted and unescaped, so a value of this kind must already hold valid
      // JSON.
      out.append(value.text);
      return;
    case JsonValue::Kind::list: {
      out.push_back('[');
      for (std::size_t i = 0; i < value.items.size(); ++i) {
        if (i) out.push_back(',');
        append_json(out, value.items[i]);
      }
      out.push_back(']');
      return;
    }
    case JsonValue::Kind::object:
      append_json(out, value.members);
      return;
  }
}

std::string random_uuid() {
  // Each thread seeds its own generator on its first call, so threads share no state and need no
  // lock.
  thread_local std::mt19937_64 generator{[] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(), device(), device()};
    return std::mt19937_64(seed);
  }()};
  std::array<unsigned char, 16> bytes{};
  const std::uint64_t high = generator(), low = generator();
  for (int i = 0; i < 8; ++i) {
    // The highest byte comes first, so the hex digits read in the same order as the number.
    bytes[i] = static_cast<unsigned char>(high >> (56 - 8 * i));
    bytes[8 + i] = static_cast<unsigned char>(low >> (56 - 8 * i));
  }
  // The low four bits stay random: 0xab becomes 0x4b.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);  // version 4
  // Only the top two bits are fixed, so 0xff becomes 0xbf and the first digit of this group is 8,
  // 9, a or b.
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 16; ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 digits, which makes 36
    // characters with the dashes.
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(kHex[bytes[i] >> 4]);
    out.push_back(kHex[bytes[i] & 0x0f]);
  }
  return out;
}

// ---- writing ------------------------------------------------------------------------------
namespace {

// Dict assignment over pairs: an existing key takes the new value in its place.
void overlay(StringPairs& base, const StringPairs& over) {
  // Base a=1, b=2 overlaid with b=3, c=4 gives a=1, b=3, c=4. Each key is searched for from the
  // start, which suits the short lists kept here.
  for (const auto& [key, value] : over) {
    bool found = false;
    for (auto& entry : base)
      if (entry.first == key) {
        entry.second = value;
        found = true;
        break;
      }
    if (!found) base.emplace_back(key, value);
  }
}

// Follows the rule of overlay for a JSON object: a key already there keeps its position and takes
// the new value. An object built only through put therefore has no repeated names.
void put(JsonObject& object, std::string_view key, JsonValue value) {
  for (auto& entry : object)
    if (entry.first == key) {
      entry.second = std::move(value);
      return;
    }
  object.emplace_back(std::string(key), std::move(value));
}

template <class T>
void put_optional(JsonObject& object, std::string_view key, const std::optional<T>& value) {
  // An absent value writes no member, which reads back as absent. A present zero or empty string
  // is written, so the two stay distinct.
  if (!value) return;
  if constexpr (std::is_same_v<T, std::string>)
    put(object, key, JsonValue::of_text(*value));
  else
    put(object, key, JsonValue::of_integer(*value));
}

// Returns a pointer into `pairs`, or null when the key is missing. It is valid only as long as the
// list is not changed.
const std::string* find_pair(const StringPairs& pairs, std::string_view key) {
  for (const auto& [name, value] : pairs)
    if (name == key) return &value;
  return nullptr;
}

// deserialize_unit looks these members up by the same names, so a name must change in both places.
// A record with nothing set gives an empty object, which unit_extensions leaves out.
JsonObject meta_payload(const unit::MetaRecord& meta) {
  JsonObject payload;
  // The count also has a column, but there an absent count is stored as 0. This member is what
  // tells a real 0 from none.
  put_optional(payload, "usage_count", meta.usage_count);
  put_optional(payload, "last_used", meta.last_used);
  put_optional(payload, "first_used", meta.first_used);
  put_optional(payload, "created", meta.created);
  put_optional(payload, "updated", meta.updated);
  put_optional(payload, "max_length", meta.max_length);
  put_optional(payload, "min_length", meta.min_length);
  if (!meta.extensions.empty()) put(payload, "extensions", JsonValue::of_pairs(meta.extensions));
  return payload;
}

// The context's source is left out because it has its own column. A context with nothing but a
// source therefore gives an empty payload.
JsonObject context_payload(const unit::OptionalBox<unit::AdjacentContextRecord>& context) {
  JsonObject payload;
  if (!context) return payload;
  put_optional(payload, "unit_id", context->unit_id);
  put_optional(payload, "target", context->target);
  if (!context->extensions.empty())
    put(payload, "extensions", JsonValue::of_pairs(context->extensions));
  return payload;
}

// tag_rows stores both a missing and an empty original text as "". This list names the tags whose
// text was present but empty, so that reading can restore it.
JsonValue empty_original_texts(const unit::TagMap& map) {
  JsonValue list;
  list.kind = JsonValue::Kind::list;
  for (const auto& [key, entry] : map)
    if (entry.original_text && entry.original_text->empty())
      list.items.push_back(JsonValue::of_text(key));
  return list;
}

// Source and target are listed apart because the same tag id may occur on both sides with
// different texts.
JsonObject presence_payload(const unit::OptionalBox<unit::TagsRecord>& tags) {
  JsonObject payload;
  if (!tags) return payload;
  JsonValue source = empty_original_texts(tags->source_tag_map);
  if (!source.items.empty()) put(payload, "source", std::move(source));
  JsonValue target = empty_original_texts(tags->target_tag_map);
  if (!target.items.empty()) put(payload, "target", std::move(target));
  return payload;
}

JsonValue object_of(JsonObject members) {
  JsonValue out;
  out.kind = JsonValue::Kind::object;
  out.members = std::move(members);
  return out;
}

// The unit's own extensions go in first and the reserved entries after them, so a reserved entry
// replaces an extension of the same name. Payloads with nothing in them are not written.
JsonObject unit_extensions(const UnitRecord& unit) {
  JsonObject out;
  out.reserve(unit.extensions.size() + 2);
  for (const auto& [key, value] : unit.extensions) put(out, key, JsonValue::of_text(value));
  if (JsonObject meta = meta_payload(unit.meta); !meta.empty())
    put(out, kMetaKey, object_of(std::move(meta)));
  if (unit.plural) {
    // A plural without variant, count or category leaves no trace in the columns; this marker is
    // what lets it be read back as a plural.
    put(out, kPluralPresentKey, JsonValue::of_bool(true));
    if (!unit.plural->extensions.empty())
      put(out, kPluralExtensionsKey, JsonValue::of_pairs(unit.plural->extensions));
  }
  if (JsonObject previous = context_payload(unit.previous_context); !previous.empty())
    put(out, kPreviousContextKey, object_of(std::move(previous)));
  if (JsonObject next = context_payload(unit.next_context); !next.empty())
    put(out, kNextContextKey, object_of(std::move(next)));
  if (JsonObject presence = presence_payload(unit.tags); !presence.empty())
    put(out, kTagOriginalTextPresenceKey, object_of(std::move(presence)));
  return out;
}

// The map's key becomes the row's tag_id, and reading takes the entry's id from there. Missing
// optional texts are stored as empty strings.
void tag_rows(std::vector<TagRow>& out, const unit::TagMap& map, bool is_source) {
  for (const auto& [key, entry] : map) {
    TagRow& row = out.emplace_back();
    row.tag_id = key;
    row.tag_type = std::string(unit::tag_kind_name(entry.kind));
    row.position = entry.position;
    row.tag_order = entry.order;
    row.attribute_data = entry.attribute_data;
    row.pair_id = entry.pair_id.value_or("");
    row.original_name = entry.original_name.value_or("");
    row.original_text = entry.original_text.value_or("");
    row.attributes = entry.attributes;
    row.is_source = is_source;
  }
}

void part_rows(std::vector<PartRow>& out, const unit::SegmentParts& parts, bool is_source) {
  // Called once for each side, so source and target parts are both numbered from 0.
  std::int64_t position = 0;
  for (const unit::SegmentPart& part : parts)
    out.push_back({is_source, position++, part.code ? "code" : "text", part.value});
}

// Takes the first comment whose origin has a project set, in comment order. A project that is set
// but empty also ends the search.
std::string comment_project(const unit::CommentRecords& comments) {
  for (const unit::CommentRecord& comment : comments)
    if (comment.origin && comment.origin->project) return *comment.origin->project;
  return {};
}

// No context, a context without a source and an empty source all give "", which stored_context
// reads as no source.
std::string context_source(const unit::OptionalBox<unit::AdjacentContextRecord>& context) {
  return context ? context->source.value_or("") : std::string();
}

}  // namespace

// Builds the unit as seen from one of its targets: what the target sets wins, and the unit fills
// in the rest. Source text, source tags and neighbouring contexts come from the unit.
UnitRecord target_view(const UnitRecord& unit, const unit::TargetRecord& target) {
  UnitRecord view;
  view.source = unit.source;
  view.target = target.text;
  // The plural is taken whole from one side or the other, not merged field by field.
  view.plural = target.plural ? target.plural : unit.plural;
  // Source tags come from the unit and target tags from the target alone. If only the unit has
  // tags, the view's target side stays empty and the unit's own target tags are not used.
  if (unit.tags || target.tags) {
    unit::TagsRecord& tags = view.tags.emplace();
    if (unit.tags) {
      tags.source_tag_map = unit.tags->source_tag_map;
      tags.source_parts = unit.tags->source_parts;
    }
    if (target.tags) {
      tags.target_tag_map = target.tags->tag_map;
      tags.target_parts = target.tags->parts;
    }
  }
  if (target.meta.empty()) {
    view.meta = unit.meta;
  } else {
    const unit::MetaRecord& base = unit.meta;
    const unit::MetaRecord& over = target.meta;
    // The test is whether a value is present, not whether it is nonzero: a target count of 0
    // replaces a unit count of 10.
    view.meta.usage_count = over.usage_count ? over.usage_count : base.usage_count;
    view.meta.last_used = over.last_used ? over.last_used : base.last_used;
    view.meta.first_used = over.first_used ? over.first_used : base.first_used;
    view.meta.created = over.created ? over.created : base.created;
    view.meta.updated = over.updated ? over.updated : base.updated;
    view.meta.max_length = over.max_length ? over.max_length : base.max_length;
    view.meta.min_length = over.min_length ? over.min_length : base.min_length;
    // Extensions are merged by key, unlike the fields above: the unit's entries stay unless the
    // target names the same key.
    view.meta.extensions = base.extensions;
    overlay(view.meta.extensions, over.extensions);
  }
  view.status = target.status ? target.status : unit.status;
  // One comment on the target is enough to hide all comments of the unit.
  view.comments = target.comments.empty() ? unit.comments : target.comments;
  view.previous_context = unit.previous_context;
  view.next_context = unit.next_context;
  view.extensions = unit.extensions;
  overlay(view.extensions, target.extensions);
  return view;
}

// Fills the unit row first, then the tag, part and comment rows. An error from the placeholder
// engine while the key is computed leaves the function, so no partial row set is returned.
RowSet serialize_unit(std::string_view unit_key, const UnitRecord& unit,
                      const RowSetContext& context) {
  RowSet rows;
  UnitRow& row = rows.unit;
  // The load id and the row id are drawn separately, so every call gives new ones, even for the
  // same unit.
  row.load_id = random_uuid();
  row.id = random_uuid();
  row.unit_key = unit_key;
  row.source_text = unit.source;
  row.target_text = unit.target;
  row.source_locale = context.source_locale;
  row.target_locale = context.target_locale;
  row.status = unit.status ? std::string(unit::status_name(*unit.status)) : "unknown";
  row.previous_source = context_source(unit.previous_context);
  row.next_source = context_source(unit.next_context);
  // The first of these that is not empty wins: the caller's project, then the unit's "project"
  // extension, then the project of a comment's origin.
  if (!context.project.empty()) {
    row.project = context.project;
  } else if (const std::string* project = find_pair(unit.extensions, "project");
             project && !project->empty()) {
    row.project = *project;
  } else {
    row.project = comment_project(unit.comments);
  }
  // The domain has only two sources, the caller and the unit's extension; comments are not asked.
  if (!context.domain.empty()) {
    row.domain = context.domain;
  } else if (const std::string* domain = find_pair(unit.extensions, "domain")) {
    row.domain = *domain;
  }
  row.usage_count = unit.meta.usage_count.value_or(0);
  if (unit.plural) {
    row.plural_variant = unit.plural->variant;
    row.plural_count = unit.plural->count;
    if (unit.plural->category)
      row.plural_category = std::string(unit::plural_category_name(*unit.plural->category));
  }
  row.extensions = unit_extensions(unit);
  // The key is made by the function that also keys queries. A key made in another way would make
  // equal sources compare as different.
  placeholder::CanonicalText key = canonical_match_text(unit.source);
  row.source_match_text = std::move(key.text);
  row.placeholder_signature = std::move(key.signature);
  // Records which version of the key computation made the two fields above, so it must be set
  // together with them.
  row.placeholder_index_version = kPlaceholderIndexVersion;
  if (unit.tags) {
    tag_rows(rows.tags, unit.tags->source_tag_map, true);
    tag_rows(rows.tags, unit.tags->target_tag_map, false);
    part_rows(rows.parts, unit.tags->source_parts, true);
    part_rows(rows.parts, unit.tags->target_parts, false);
  }
  for (const unit::CommentRecord& comment : unit.comments) {
    CommentRow& out = rows.comments.emplace_back();
    out.context = comment.context;
    // Absent texts become empty strings, and deserialize_unit turns every empty one back into
    // absent.
    out.timestamp = comment.timestamp.value_or("");
    out.context_key = comment.context_key.value_or("");
    if (comment.origin) {
      out.system = comment.origin->system.value_or("");
      out.project = comment.origin->project.value_or("");
      out.creator_id = comment.origin->creator_id.value_or("");
    }
    out.extensions = comment.extensions;
  }
  return rows;
}

// ---- reading ------------------------------------------------------------------------------
namespace {

// What a stored tag type no kind is named by reads as.
const unit::TagKind kCustomStandalone = unit::parse_tag_kind("custom.standalone");

// member() returns a reference to this for anything missing, so it has to outlive every call.
const JsonValue kNull{};

// A value that is not an object acts like one without members, so lookups can be chained: a
// missing payload gives null, and a member of that gives null again.
const JsonValue& member(const JsonValue& object, std::string_view key) {
  if (object.kind != JsonValue::Kind::object) return kNull;
  // The last of repeated names wins, as a decoder building a dict keeps it.
  const JsonValue* found = &kNull;
  for (const auto& [name, value] : object.members)
    if (name == key) found = &value;
  return *found;
}

// Gives a value as the text an extension holds: null as "", a boolean as "True" or "False" as
// Python's str() writes it, and a list or object as compact JSON.
std::string json_str(const JsonValue& value) {
  switch (value.kind) {
    case JsonValue::Kind::null:
      return {};
    case JsonValue::Kind::text:
    case JsonValue::Kind::other:
      return value.text;
    case JsonValue::Kind::integer:
      return std::to_string(value.integer);
    case JsonValue::Kind::boolean:
      return value.truth ? "True" : "False";
    case JsonValue::Kind::list:
    case JsonValue::Kind::object:
      break;
  }
  std::string out;
  append_json(out, value);
  return out;
}

// A missing member and an explicit null both read as absent, while an empty string stays an empty
// string.
std::optional<std::string> json_str_or_none(const JsonValue& value) {
  if (value.kind == JsonValue::Kind::null) return std::nullopt;
  return json_str(value);
}

// Anything but an object gives no pairs. A null member is kept, with an empty value.
StringPairs json_str_pairs(const JsonValue& value) {
  StringPairs out;
  if (value.kind != JsonValue::Kind::object) return out;
  out.reserve(value.members.size());
  for (const auto& [key, item] : value.members) out.emplace_back(key, json_str(item));
  return out;
}

bool json_in_set(const JsonValue& list, std::string_view text) {
  if (list.kind != JsonValue::Kind::list) return false;
  for (const JsonValue& item : list.items)
    if (item.kind == JsonValue::Kind::text && item.text == text) return true;
  return false;
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Accepts integers, booleans as 1 or 0, and text holding one whole decimal number. Blank text and
// the remaining kinds count as absent, while text that is not a number is an error.
std::optional<std::int64_t> json_int(const JsonValue& value) {
  switch (value.kind) {
    case JsonValue::Kind::boolean:
      return value.truth ? 1 : 0;
    case JsonValue::Kind::integer:
      return value.integer;
    case JsonValue::Kind::text: {
      std::string_view text = value.text;
      while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
      while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
      if (text.empty()) return std::nullopt;
      std::string_view digits = text;
      // from_chars does not accept a leading plus sign, so " +42 " reaches it as "42".
      if (digits.front() == '+') digits.remove_prefix(1);
      std::int64_t number = 0;
      auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
      // The number must use up all of the text: "12x" stops at the x and is refused, and so is a
      // number too large for 64 bits.
      if (error != std::errc() || end != digits.data() + digits.size() || digits.empty() ||
          digits.front() == '+')
        throw table_error<StoredValueError>(ErrorCode::stored_integer_invalid, value.text);
      return number;
    }
    default:
      return std::nullopt;
  }
}

// Only a boolean true or the text "true" in any letter case counts; the integer 1 reads as false.
bool json_bool(const JsonValue& value) {
  if (value.kind == JsonValue::Kind::boolean) return value.truth;
  if (value.kind != JsonValue::Kind::text || value.text.size() != 4) return false;
  std::string lower = value.text;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower == "true";
}

unit::OptionalBox<unit::AdjacentContextRecord> stored_context(const std::string& source,
                                                              const JsonValue& extensions,
                                                              std::string_view key) {
  const JsonValue& payload = member(extensions, key);
  const bool empty_payload = payload.kind != JsonValue::Kind::object || payload.members.empty();
  unit::OptionalBox<unit::AdjacentContextRecord> out;
  // No source and no payload means the unit had no neighbour on this side. Either one alone is
  // enough to build a context.
  if (source.empty() && empty_payload) return out;
  unit::AdjacentContextRecord& context = out.emplace();
  context.unit_id = json_str_or_none(member(payload, "unit_id"));
  if (!source.empty()) context.source = source;
  context.target = json_str_or_none(member(payload, "target"));
  context.extensions = json_str_pairs(member(payload, "extensions"));
  return out;
}

}  // namespace

// Reverses serialize_unit. The extensions JSON is consulted throughout, because it holds what the
// columns cannot express.
UnitRecord deserialize_unit(const StoredRows& rows) {
  const StoredUnit& row = rows.unit;
  const JsonValue& extensions = row.extensions;
  UnitRecord unit;
  unit.source = row.source_text;
  unit.target = row.target_text;

  // Without tag or part rows the unit has no tags record at all, rather than an empty one.
  if (!rows.tags.empty() || !rows.parts.empty()) {
    const JsonValue& presence = member(extensions, kTagOriginalTextPresenceKey);
    const JsonValue& empty_source = member(presence, "source");
    const JsonValue& empty_target = member(presence, "target");
    unit::TagsRecord& tags = unit.tags.emplace();
    for (const StoredTag& tag : rows.tags) {
      unit::TagMapEntry entry;
      entry.id = tag.tag_id;
      const unit::TagKind kind = unit::parse_tag_kind(tag.tag_type);
      // An unknown tag type does not fail the read; the tag falls back to a general kind.
      entry.kind = kind == unit::kInvalidTagKind ? kCustomStandalone : kind;
      entry.attributes = json_str_pairs(tag.attributes);
      entry.attribute_data = tag.attribute_data;
      entry.position = tag.position;
      entry.order = tag.tag_order;
      if (!tag.pair_id.empty()) entry.pair_id = tag.pair_id;
      if (!tag.original_name.empty()) entry.original_name = tag.original_name;
      if (!tag.original_text.empty())
        entry.original_text = tag.original_text;
      else if (json_in_set(tag.is_source ? empty_source : empty_target, tag.tag_id))
        entry.original_text = std::string();
      unit::TagMap& map = tag.is_source ? tags.source_tag_map : tags.target_tag_map;
      // A tag id repeated on one side replaces the earlier entry in its place, so each map keeps
      // one entry for an id.
      bool replaced = false;
      for (auto& existing : map)
        if (existing.first == tag.tag_id) {
          existing.second = std::move(entry);
          replaced = true;
          break;
        }
      if (!replaced) map.emplace_back(tag.tag_id, std::move(entry));
    }
    // Parts are appended in the order of the rows and are not sorted here, so the rows must arrive
    // in position order.
    for (const StoredPart& part : rows.parts) {
      unit::SegmentParts& side = part.is_source ? tags.source_parts : tags.target_parts;
      side.push_back({part.part_type == "code", part.value});
    }
  }

  const bool plural_present = json_bool(member(extensions, kPluralPresentKey));
  // The marker alone is enough, and so is a filled plural column, which covers a row whose JSON
  // lacks the marker.
  if (plural_present || !row.plural_variant.empty() || row.plural_count ||
      !row.plural_category.empty()) {
    unit::PluralRecord& plural = unit.plural.emplace();
    plural.variant = row.plural_variant;
    plural.count = row.plural_count;
    if (!row.plural_category.empty()) {
      const std::uint8_t category = unit::parse_plural_category(row.plural_category);
      // An unknown category is left unset, and the plural itself is kept.
      if (category != unit::kInvalidPluralCategory)
        plural.category = static_cast<unit::NativePluralCategory>(category);
    }
    plural.extensions = json_str_pairs(member(extensions, kPluralExtensionsKey));
  }

  const JsonValue& meta = member(extensions, kMetaKey);
  // A nonzero column wins. For a column of 0 the JSON decides: a stored 0 gives 0, and no member
  // gives no count.
  unit.meta.usage_count =
      row.usage_count != 0 ? std::optional(row.usage_count) : json_int(member(meta, "usage_count"));
  unit.meta.last_used = json_str_or_none(member(meta, "last_used"));
  unit.meta.first_used = json_str_or_none(member(meta, "first_used"));
  unit.meta.created = json_str_or_none(member(meta, "created"));
  unit.meta.updated = json_str_or_none(member(meta, "updated"));
  unit.meta.max_length = json_int(member(meta, "max_length"));
  unit.meta.min_length = json_int(member(meta, "min_length"));
  unit.meta.extensions = json_str_pairs(member(meta, "extensions"));

  const std::uint8_t status = unit::parse_translation_status(row.status);
  // Names that parse to a value outside the known range leave the status unset.
  if (status < unit::kStatusCount) unit.status = static_cast<unit::NativeStatus>(status);

  for (const StoredComment& stored : rows.comments) {
    unit::CommentRecord& comment = unit.comments.emplace_back();
    comment.context = stored.context;
    if (!stored.timestamp.empty()) comment.timestamp = stored.timestamp;
    // An origin is built only if one of its three columns is filled, so a comment without one does
    // not gain an empty origin.
    if (!stored.system.empty() || !stored.project.empty() || !stored.creator_id.empty()) {
      unit::OriginRecord& origin = comment.origin.emplace();
      if (!stored.system.empty()) origin.system = stored.system;
      if (!stored.project.empty()) origin.project = stored.project;
      if (!stored.creator_id.empty()) origin.creator_id = stored.creator_id;
    }
    if (!stored.context_key.empty()) comment.context_key = stored.context_key;
    comment.extensions = json_str_pairs(stored.extensions);
  }

  unit.previous_context = stored_context(row.previous_source, extensions, kPreviousContextKey);
  unit.next_context = stored_context(row.next_source, extensions, kNextContextKey);

  if (extensions.kind == JsonValue::Kind::object) {
    for (const auto& [key, value] : extensions.members)
      if (!is_reserved_key(key)) unit.extensions.emplace_back(key, json_str(value));
  }
  StringPairs columns;
  if (!row.project.empty()) columns.emplace_back("project", row.project);
  if (!row.domain.empty()) columns.emplace_back("domain", row.domain);
  // Applied last, so a filled column overrides an extension of the same name. A project that came
  // from the caller or from a comment when the row was written thus reads back as an extension.
  overlay(unit.extensions, columns);
  return unit;
}

}  // namespace pavix::db
