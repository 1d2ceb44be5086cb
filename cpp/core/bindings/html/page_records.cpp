#include "bindings/html/page_records.hpp"

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "unit/tag_kind.hpp"

namespace pavix::html::binding {
namespace {

unit::TagMapEntry tag_map_entry(inline_codes::InlineCode&& code) {
  unit::TagMapEntry entry;
  entry.kind = unit::parse_tag_kind(code.type);
  if (entry.kind == unit::kInvalidTagKind) {
    throw_error(ErrorCode::html_inline_code_kind_unknown, code.type);
  }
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

}  // namespace

unit::UnitRecord unit_record(PageUnit&& unit) {
  unit::UnitRecord record;
  record.source = std::move(unit.source);
  if (unit.content.structured) {
    unit::TagsRecord& tags = record.tags.emplace();
    tags.source_tag_map.reserve(unit.content.codes.size());
    for (auto& code : unit.content.codes) {
      std::string key = code.id;
      tags.source_tag_map.emplace_back(std::move(key), tag_map_entry(std::move(code)));
    }
    tags.source_parts.reserve(unit.content.parts.size());
    for (auto& part : unit.content.parts) {
      tags.source_parts.push_back({part.is_code, std::move(part.value)});
    }
  }
  if (!unit.meta_name.empty()) record.extensions.emplace_back("meta_name", unit.meta_name);
  return record;
}

FinishedUnit finished_unit(ReadyUnit&& ready) {
  if (ready.error) return {{}, {}, std::move(ready.error)};
  return {std::move(ready.unit.id), unit_record(std::move(ready.unit.unit)), {}};
}

void take_ready(PagePass& pass, std::size_t most, std::vector<FinishedUnit>& out) {
  try {
    for (std::size_t taken = 0; taken < most; ++taken) {
      std::optional<NumberedUnit> numbered = pass.next();
      if (!numbered) break;
      out.push_back({std::move(numbered->id), unit_record(std::move(numbered->unit)), {}});
    }
  } catch (...) {
    out.push_back({{}, {}, std::current_exception()});
  }
}

void take_ready(PagePass& pass, std::size_t most, std::vector<ReadyUnit>& out) {
  try {
    for (std::size_t taken = 0; taken < most; ++taken) {
      std::optional<NumberedUnit> numbered = pass.next();
      if (!numbered) break;
      out.push_back({std::move(*numbered), {}});
    }
  } catch (...) {
    out.push_back({{}, std::current_exception()});
  }
}

}  // namespace pavix::html::binding
