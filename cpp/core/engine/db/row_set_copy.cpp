/*
 * Turns a unit's row set into COPY text, one text per table: the unit line goes to slot 0 and tag,
 * part and comment lines to slots 1 to 3. Two layouts share the same helpers: the staged one ties
 * child rows to the load id, the stored one to the unit's own id. The writers do not check values,
 * so refuse_unstorable has to run on a row set before it is written. Separate from the writing,
 * one function estimates a row set's size and another builds a key under which equal units meet.
 * Both layouts and the key use the same ordering of source tags.
 */
#include "db/row_set_copy.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "db/copy_text.hpp"
#include "matching/projected_token.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/text/json_string.hpp"
#include "placeholder/error.hpp"
#include "placeholder/reform.hpp"

namespace pavix::db {
namespace {

// The longest 64-bit value, -9223372036854775808, takes 20 characters, so the buffer always
// suffices and the error result needs no check.
std::size_t decimal_size(std::int64_t value) {
  char buffer[24];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return static_cast<std::size_t>(end - buffer);
}

void append_decimal(std::string& out, std::int64_t value) {
  char buffer[24];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, end);
}

// Writes the pairs in their given order and keeps duplicate keys. An empty list becomes {}.
void append_pairs_json(std::string& out, const unit::StringPairs& pairs) {
  out.push_back('{');
  bool first = true;
  for (const auto& [key, value] : pairs) {
    if (!first) out.push_back(',');
    first = false;
    text::append_json_string(out, key);
    out.push_back(':');
    text::append_json_string(out, value);
  }
  out.push_back('}');
}

bool holds_nul(std::string_view text) {
  return text.find('\0') != std::string_view::npos;
}

// Declared ahead because objects and values check each other recursively.
bool json_holds_nul(const JsonValue& value);

bool object_holds_nul(const JsonObject& members) {
  for (const auto& [key, item] : members)
    if (holds_nul(key) || json_holds_nul(item)) return true;
  return false;
}

// Keys count as well as values, at every depth. Null, boolean and integer values carry no text
// that is written, so they pass.
bool json_holds_nul(const JsonValue& value) {
  switch (value.kind) {
    case JsonValue::Kind::text:
    case JsonValue::Kind::other:
      return holds_nul(value.text);
    case JsonValue::Kind::list:
      return std::any_of(value.items.begin(), value.items.end(),
                         [](const JsonValue& item) { return json_holds_nul(item); });
    case JsonValue::Kind::object:
      return object_holds_nul(value.members);
    default:
      return false;
  }
}

bool pairs_hold_nul(const unit::StringPairs& pairs) {
  for (const auto& [key, value] : pairs)
    if (holds_nul(key) || holds_nul(value)) return true;
  return false;
}

// Signed two's complement range: with 16 bits the limit is 32767, so -32768 to 32767 pass. The
// shift needs bits between 1 and 63.
bool fits_bits(std::int64_t value, int bits) {
  const std::int64_t limit = (static_cast<std::int64_t>(1) << (bits - 1)) - 1;
  return value >= -limit - 1 && value <= limit;
}

// Writes one row's columns as a COPY text line, tab-separated; a value is never refused here
// (refuse_unstorable has judged the row set before).
class Line {
 public:
  explicit Line(std::string& out) : out_(out) {}
  // The newline is written on destruction. A temporary Line therefore ends its row at the end of
  // the statement, after its last column, and a named one at the end of its block. Copying is
  // deleted because a copy would write a second newline.
  ~Line() { out_.push_back('\n'); }
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;

  Line& text(std::string_view value) {
    separate();
    append_copy_value(out_, value);
    return *this;
  }
  Line& integer(std::int64_t value) {
    separate();
    append_decimal(out_, value);
    return *this;
  }
  // A value or NULL: `write` is text or integer.
  template <typename T, typename Write>
  Line& optional(const std::optional<T>& value, Write write) {
    // The writer puts its own separator, so separate() is called here only for the NULL case. A
    // present but empty string is still written as a value, not as NULL.
    if (value) return (this->*write)(*value);
    separate();
    append_copy_null(out_);
    return *this;
  }
  Line& flag(bool value) {
    separate();
    out_.push_back(value ? 't' : 'f');
    return *this;
  }
  // The JSON is built in scratch_ first, so that it passes through text() and gets the same COPY
  // treatment as any other value.
  Line& json(const JsonObject& object) {
    scratch_.clear();
    append_json(scratch_, object);
    return text(scratch_);
  }
  Line& json(const unit::StringPairs& pairs) {
    scratch_.clear();
    append_pairs_json(scratch_, pairs);
    return text(scratch_);
  }

 private:
  void separate() {
    // The tab goes before every column but the first, so a row of n columns has n - 1 tabs.
    if (!first_) out_.push_back('\t');
    first_ = false;
  }

  std::string& out_;
  std::string scratch_;
  bool first_ = true;
};

// The unit row's columns after its load id, as the staging and the stored table take them.
void unit_columns(Line& line, const UnitRow& row) {
  // The order of these calls is the column order and must match the column list of the COPY that
  // reads it. The last column is not a field of the row but is computed here, and is NULL where no
  // answer can be given.
  line.text(row.id)
      .text(row.unit_key)
      .text(row.source_text)
      .text(row.source_match_text)
      .text(row.placeholder_signature)
      .integer(row.placeholder_index_version)
      .optional(row.target_text, &Line::text)
      .text(row.source_locale)
      .text(row.target_locale)
      .text(row.status)
      .text(row.previous_source)
      .text(row.next_source)
      .text(row.project)
      .text(row.domain)
      .integer(row.usage_count)
      .text(row.plural_variant)
      .optional(row.plural_count, &Line::integer)
      .text(row.plural_category)
      .json(row.extensions)
      .optional(target_maps_to_source(row.source_text, row.target_text), &Line::flag);
}

// The child rows under `owner` (the load id when staged, the unit's id when stored).
void child_lines(CopyTexts& out, const RowSet& rows, std::string_view owner) {
  // Child rows have no locale of their own; each line repeats the unit's source locale after the
  // owner.
  const std::string& locale = rows.unit.source_locale;
  for (const TagRow& tag : rows.tags)
    Line(out[1])
        .text(owner)
        .text(locale)
        .text(tag.tag_id)
        .text(tag.tag_type)
        .integer(tag.position)
        .integer(tag.tag_order)
        .text(tag.attribute_data)
        .text(tag.pair_id)
        .text(tag.original_name)
        .text(tag.original_text)
        .json(tag.attributes)
        .flag(tag.is_source);
  for (const PartRow& part : rows.parts)
    Line(out[2])
        .text(owner)
        .text(locale)
        .flag(part.is_source)
        .integer(part.position)
        .text(part.part_type)
        .text(part.value);
  for (const CommentRow& comment : rows.comments)
    Line(out[3])
        .text(owner)
        .text(locale)
        .text(comment.context)
        .text(comment.timestamp)
        .text(comment.context_key)
        .text(comment.system)
        .text(comment.project)
        .text(comment.creator_id)
        .json(comment.extensions);
}

// The length prefix keeps neighbouring parts apart: "ab", "c" gives 2:ab1:c while "a", "bc" gives
// 1:a2:bc, whatever characters the texts hold.
void append_key_part(std::string& key, std::string_view text) {
  key.append(std::to_string(text.size()));
  key.push_back(':');
  key.append(text);
}

// Returns the first member of that name, or null if there is none. The pointer refers into the
// object and lasts only as long as it is unchanged.
const JsonValue* member(const JsonObject& object, std::string_view name) {
  for (const auto& [key, value] : object)
    if (key == name) return &value;
  return nullptr;
}

// Measures a sequence of text values, each by its UTF-8 length.
std::size_t texts_size(std::initializer_list<std::string_view> texts) {
  std::size_t bytes = 0;
  for (std::string_view text : texts) bytes += text.size();
  return bytes;
}

// Builds the same JSON text the writer would produce and measures it, before any COPY escaping.
std::size_t json_size(const JsonObject& object) {
  std::string text;
  append_json(text, object);
  return text.size();
}

std::size_t json_size(const unit::StringPairs& pairs) {
  std::string text;
  append_pairs_json(text, pairs);
  return text.size();
}

}  // namespace

// Estimates the staged form, since child rows are counted with the load id. Lengths are taken
// before escaping, so texts that need escapes take more room than counted.
std::size_t row_set_bytes(const RowSet& rows) {
  const UnitRow& row = rows.unit;
  std::size_t bytes = 20;
  bytes += texts_size({row.load_id, row.id, row.unit_key, row.source_text, row.source_match_text,
                       row.placeholder_signature, row.source_locale, row.target_locale, row.status,
                       row.previous_source, row.next_source, row.project, row.domain,
                       row.plural_variant, row.plural_category});
  bytes += decimal_size(row.placeholder_index_version) + decimal_size(row.usage_count);
  // An absent value counts as two bytes, while a present empty target counts as none.
  bytes += row.target_text ? row.target_text->size() : 2;
  bytes += row.plural_count ? decimal_size(*row.plural_count) : 2;
  bytes += json_size(row.extensions);
  for (const TagRow& tag : rows.tags)
    bytes += 12 + 1 +
             texts_size({row.load_id, row.source_locale, tag.tag_id, tag.tag_type,
                         tag.attribute_data, tag.pair_id, tag.original_name, tag.original_text}) +
             decimal_size(tag.position) + decimal_size(tag.tag_order) + json_size(tag.attributes);
  // One byte per column for its tab or newline, plus one for the flag. A part with a 36-character
  // load id, locale "en", type "text", value "Hello" and position 0 gives 6 + 1 + 36 + 2 + 4 + 5 +
  // 1 = 55.
  for (const PartRow& part : rows.parts)
    bytes += 6 + 1 + texts_size({row.load_id, row.source_locale, part.part_type, part.value}) +
             decimal_size(part.position);
  for (const CommentRow& comment : rows.comments)
    bytes +=
        9 +
        texts_size({row.load_id, row.source_locale, comment.context, comment.timestamp,
                    comment.context_key, comment.system, comment.project, comment.creator_id}) +
        json_size(comment.extensions);
  return bytes;
}

void refuse_unstorable(const RowSet& rows) {
  const UnitRow& row = rows.unit;
  // The error carries the unit key, the reason and the column name, also when the value sits in a
  // child row.
  const auto refuse = [&](const char* what, const char* column) {
    throw_error(ErrorCode::tm_unit_value_not_storable, row.unit_key, what, column);
  };
  const auto text = [&](std::string_view value, const char* column) {
    if (holds_nul(value)) refuse("U+0000", column);
  };
  // Column by column, in the order of the bulk copy, so the first offending column is named.
  text(row.load_id, "load_id");
  text(row.id, "id");
  text(row.unit_key, "unit_key");
  text(row.source_text, "source_text");
  text(row.source_match_text, "source_match_text");
  text(row.placeholder_signature, "placeholder_signature");
  if (!fits_bits(row.placeholder_index_version, 16))
    refuse("an integer out of range", "placeholder_index_version");
  if (row.target_text) text(*row.target_text, "target_text");
  text(row.source_locale, "source_locale");
  text(row.target_locale, "target_locale");
  text(row.status, "status");
  text(row.previous_source, "previous_source");
  text(row.next_source, "next_source");
  text(row.project, "project");
  text(row.domain, "domain");
  text(row.plural_variant, "plural_variant");
  text(row.plural_category, "plural_category");
  if (object_holds_nul(row.extensions)) refuse("U+0000", "extensions");
  for (const TagRow& tag : rows.tags) {
    text(tag.tag_id, "tag_id");
    text(tag.tag_type, "tag_type");
    text(tag.attribute_data, "attribute_data");
    text(tag.pair_id, "pair_id");
    text(tag.original_name, "original_name");
    text(tag.original_text, "original_text");
    if (pairs_hold_nul(tag.attributes)) refuse("U+0000", "attributes");
  }
  for (const PartRow& part : rows.parts) {
    if (!fits_bits(part.position, 32)) refuse("an integer out of range", "position");
    text(part.part_type, "part_type");
    text(part.value, "value");
  }
  for (const CommentRow& comment : rows.comments) {
    text(comment.context, "context");
    text(comment.timestamp, "timestamp");
    text(comment.context_key, "context_key");
    text(comment.system, "system");
    text(comment.project, "project");
    text(comment.creator_id, "creator_id");
    if (pairs_hold_nul(comment.extensions)) refuse("U+0000", "extensions");
  }
}

// Adds type and original text of the source tags only; without any, the key stays as it was.
// Sorting by tag_order, then tag_id, makes the result independent of the order in the vector. The
// tag id only breaks ties and is not written.
void append_source_codes(std::string& key, const RowSet& rows) {
  std::vector<const TagRow*> codes;
  for (const TagRow& tag : rows.tags)
    if (tag.is_source) codes.push_back(&tag);
  std::sort(codes.begin(), codes.end(), [](const TagRow* a, const TagRow* b) {
    return a->tag_order != b->tag_order ? a->tag_order < b->tag_order : a->tag_id < b->tag_id;
  });
  for (const TagRow* code : codes) {
    append_key_part(key, code->tag_type);
    append_key_part(key, code->original_text);
  }
}

void identity_key(const RowSet& rows, std::string& key) {
  const UnitRow& row = rows.unit;
  // Cleared first, so a caller can reuse one buffer for many row sets.
  key.clear();
  append_key_part(key, row.source_text);
  // A translated unit is identified by its texts and context, not by its unit key; an untranslated
  // one adds the unit key, so two with the same source stay apart. Source "Hi" with target "Ja"
  // starts 2:Hi+2:Ja, without a target and with key "k1" 2:Hi-|2:k1. An empty target counts as
  // present and gives +0:.
  if (!row.target_text) {
    key.append("-|");
    append_key_part(key, row.unit_key);
  } else {
    key.append("+");
    append_key_part(key, *row.target_text);
  }
  append_key_part(key, row.source_locale);
  append_key_part(key, row.target_locale);
  append_key_part(key, row.previous_source);
  append_key_part(key, row.next_source);
  for (std::string_view name :
       {std::string_view("po_msgctxt"), std::string_view("gettext_index")}) {
    const JsonValue* value = member(row.extensions, name);
    // The + and - marks keep an empty text (+0:) distinct from a missing member (-). Values of the
    // remaining kinds are treated as missing.
    if (value && (value->kind == JsonValue::Kind::text || value->kind == JsonValue::Kind::other)) {
      key.push_back('+');
      append_key_part(key, value->text);
    } else {
      key.push_back('-');
    }
  }
  append_key_part(key, row.plural_variant);
  append_key_part(key, row.plural_category);
  append_source_codes(key, rows);
}

// Gives no answer, rather than false, when the target is absent, either text holds a projected
// token, or the placeholder engine raises its error. Other exceptions pass through to the caller.
std::optional<bool> target_maps_to_source(std::string_view source,
                                          std::optional<std::string_view> target) {
  if (!target || matching::holds_projected_token(source) ||
      matching::holds_projected_token(*target)) {
    return std::nullopt;
  }
  try {
    return placeholder::target_maps_to_source(source, *target, {});
  } catch (const placeholder::PlaceholderError&) {
    return std::nullopt;
  }
}

// Staged layout: the load id comes first and also owns the child rows. Lines are added to what the
// texts already hold, so several row sets can share one batch.
void append_staged_copy(CopyTexts& out, const RowSet& rows) {
  {
    Line line(out[0]);
    line.text(rows.unit.load_id);
    unit_columns(line, rows.unit);
  }
  child_lines(out, rows, rows.unit.load_id);
}

// Stored layout: no load id, the source codes as an extra last column, and child rows owned by the
// unit's id. That column is empty for a unit without source tags.
void append_stored_copy(CopyTexts& out, const RowSet& rows) {
  {
    Line line(out[0]);
    unit_columns(line, rows.unit);
    std::string identity;
    append_source_codes(identity, rows);
    line.text(identity);
  }
  child_lines(out, rows, rows.unit.id);
}

}  // namespace pavix::db
