/*
 * Turns the units of a pass into records by two roads. unit_record() puts the inline codes into
 * the record's tags at once, while finished_unit() leaves them beside the record, from where
 * project_unit_into() packs them in place or keep_codes_in_record() moves them into the tags
 * later. The take_ready() overloads fill a caller's vector from the pass, with records or with the
 * units as given, and append a failure of the pass as an entry in its place.
 */
#include "bindings/html/page_records.hpp"

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "unit/tag_kind.hpp"

namespace pavix::html::binding {
namespace {

// Raises for a type it cannot place, so kInvalidTagKind gets neither into a record's tags nor into
// CodesApart.
unit::TagKind code_kind(const inline_codes::InlineCode& code) {
  const unit::TagKind kind = unit::parse_tag_kind(code.type);
  if (kind == unit::kInvalidTagKind)
    throw_error(ErrorCode::html_inline_code_kind_unknown, code.type);
  return kind;
}

// The kind is passed in because codes kept apart had theirs read already; `code` is emptied but
// for its id, position and order.
unit::TagMapEntry tag_map_entry(inline_codes::InlineCode&& code, unit::TagKind kind) {
  unit::TagMapEntry entry;
  entry.kind = kind;
  entry.id = code.id;
  entry.attributes = std::move(code.attributes);
  entry.attribute_data = std::move(code.attribute_data);
  entry.position = static_cast<std::int64_t>(code.position);
  entry.order = static_cast<std::int64_t>(code.order);
  entry.pair_id = std::move(code.pair_id);
  entry.original_name = std::move(code.original_name);
  entry.original_text = std::move(code.original_text);
  return entry;
}

// `kinds` is null, and each kind is then read from its code, or points to one kind per code in the
// same order.
void add_tags(unit::UnitRecord& record, std::vector<inline_codes::InlineCode>&& codes,
              std::vector<inline_codes::SegmentPart>&& parts, const unit::TagKind* kinds) {
  unit::TagsRecord& tags = record.tags.emplace();
  tags.source_tag_map.reserve(codes.size());
  for (std::size_t i = 0; i < codes.size(); ++i) {
    std::string key = codes[i].id;
    const unit::TagKind kind = kinds ? kinds[i] : code_kind(codes[i]);
    tags.source_tag_map.emplace_back(std::move(key), tag_map_entry(std::move(codes[i]), kind));
  }
  tags.source_parts.reserve(parts.size());
  for (auto& part : parts) tags.source_parts.push_back({part.is_code, std::move(part.value)});
}

// The record without the source's codes.
unit::UnitRecord bare_record(PageUnit& unit) {
  unit::UnitRecord record;
  record.source = std::move(unit.source);
  if (!unit.meta_name.empty()) record.extensions.emplace_back("meta_name", unit.meta_name);
  return record;
}

// Views of the codes and parts kept apart, in the projecting thread's scratch.
struct ViewedApart {
  std::vector<placeholder::CodeAsRead> codes;
  std::vector<placeholder::PartAsRead> parts;
};

// The result points into `apart` and into this thread's scratch: it holds until `apart` changes or
// the same thread calls again. Clearing keeps the vectors' capacity, so later units rarely
// allocate.
const ViewedApart& view_apart(const CodesApart& apart) {
  thread_local ViewedApart viewed;
  viewed.codes.clear();
  viewed.parts.clear();
  // An absent value stays absent and does not become an empty text.
  const auto view = [](const std::optional<std::string>& value) {
    return value ? std::optional<std::string_view>(*value) : std::nullopt;
  };
  for (std::size_t i = 0; i < apart.codes.size(); ++i) {
    const inline_codes::InlineCode& code = apart.codes[i];
    // The id goes in twice, just as add_tags() uses it both as the map's key and as the entry's
    // id.
    viewed.codes.push_back({code.id, code.id, apart.kinds[i], code.attributes, code.attribute_data,
                            static_cast<std::int64_t>(code.position),
                            static_cast<std::int64_t>(code.order), view(code.pair_id),
                            std::string_view(code.original_name), view(code.original_text)});
  }
  for (const auto& part : apart.parts) viewed.parts.push_back({part.is_code, part.value});
  return viewed;
}

}  // namespace

unit::UnitRecord unit_record(PageUnit&& unit) {
  unit::UnitRecord record = bare_record(unit);
  if (unit.content.structured)
    add_tags(record, std::move(unit.content.codes), std::move(unit.content.parts), nullptr);
  return record;
}

FinishedUnit finished_unit(ReadyUnit&& ready) {
  // The id stays empty, which marks a failure of the page and not of one unit.
  if (ready.error) return {{}, {}, std::move(ready.error), {}};
  PageUnit& unit = ready.unit.unit;
  FinishedUnit finished{std::move(ready.unit.id), bare_record(unit), {}, {}};
  // Without structured content `apart` stays unset, and the functions below then have no codes to
  // move.
  if (unit.content.structured) {
    CodesApart& apart = finished.apart.emplace();
    apart.kinds.reserve(unit.content.codes.size());
    // The kinds must be read before the next line moves the codes away. An unknown kind throws out
    // of this function; it does not become an `error` entry.
    for (const auto& code : unit.content.codes) apart.kinds.push_back(code_kind(code));
    apart.codes = std::move(unit.content.codes);
    apart.parts = std::move(unit.content.parts);
  }
  return finished;
}

void keep_codes_in_record(FinishedUnit& unit) {
  if (!unit.apart) return;
  add_tags(unit.record, std::move(unit.apart->codes), std::move(unit.apart->parts),
           unit.apart->kinds.data());
  // Makes a second call do nothing; add_tags() would otherwise replace the tags with emptied
  // codes.
  unit.apart.reset();
}

void project_unit_into(nativeformat::RecordProjection& projection, FinishedUnit& item,
                       unit::PackedBatchCodes& codes) {
  // The record road makes the records per code as the page's readers always did.
  if (placeholder::packed_road_taken() == placeholder::PackedRoad::records)
    keep_codes_in_record(item);
  // Reached by units without codes and by those whose codes were just moved into the record.
  if (!item.apart) {
    projection.project_one(item.record, codes);
    return;
  }
  const ViewedApart& viewed = view_apart(*item.apart);
  projection.project_one(item.record, viewed.codes, viewed.parts, codes);
  // Only now may the codes go, as `viewed` points into them until project_one() returns. If that
  // throws, they stay with the unit.
  item.apart.reset();
}

void take_ready(PagePass& pass, std::size_t most, std::vector<FinishedUnit>& out) {
  try {
    for (std::size_t taken = 0; taken < most; ++taken) {
      std::optional<NumberedUnit> numbered = pass.next();
      if (!numbered) break;
      out.push_back({std::move(numbered->id), unit_record(std::move(numbered->unit)), {}, {}});
    }
  } catch (...) {
    out.push_back({{}, {}, std::current_exception(), {}});
  }
}

std::size_t take_ready(PagePass& pass, std::size_t most, std::size_t most_bytes,
                       std::vector<ReadyUnit>& out) {
  std::size_t bytes = 0;
  try {
    // The bytes are checked before each unit, so the last one may overshoot: with a limit of 100
    // and units of 60 bytes, two are taken and 120 is returned.
    for (std::size_t taken = 0; taken < most && bytes < most_bytes; ++taken) {
      std::optional<NumberedUnit> numbered = pass.next();
      if (!numbered) break;
      // Measured before the unit is moved into `out`. Inline codes are not counted.
      bytes += numbered->id.size() + numbered->unit.key.size() + numbered->unit.source.size();
      out.push_back({std::move(*numbered), {}});
    }
  } catch (...) {
    out.push_back({{}, std::current_exception()});
  }
  return bytes;
}

}  // namespace pavix::html::binding
