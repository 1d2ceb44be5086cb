#include "placeholder/packed_export.hpp"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "pavix/common/small_set.hpp"
#include "placeholder/error.hpp"
#include "placeholder/export_record.hpp"
#include "placeholder/projection_format.hpp"
#include "unit/packed_tags.hpp"

namespace pavix::placeholder {
namespace {

// Maps longer than this take the full step: a code is looked up by walking the map.
constexpr std::size_t kMostCodesInPlace = 16;

std::optional<unit::PackedCode> find_code(const unit::PackedTagMap& tag_map, std::string_view key) {
  for (const unit::PackedCode& code : tag_map)
    if (code.key == key) return code;
  return std::nullopt;
}

bool keys_unique(const unit::PackedTagMap& tag_map) {
  SmallSet<std::string_view, kMostCodesInPlace> keys;
  for (const unit::PackedCode& code : tag_map)
    if (!keys.insert(code.key)) return false;
  return true;
}

// The checks and the writing of runtime_text_from_packed; a fault the full step would report
// answers false, so that the full step reports it.
bool runtime_text(std::string_view text, const unit::PackedTagMap& tag_map,
                  const unit::PackedParts& parts, bool resolve, bool any_order,
                  std::string& written) {
  written.clear();
  if (parts.empty()) {
    if (!tag_map.empty()) return false;
    written.assign(text);
    return true;
  }
  if (tag_map.size() > kMostCodesInPlace || !keys_unique(tag_map)) return false;
  std::size_t at = 0;  // how much of `text` the parts have spelled
  const auto spells = [&](std::string_view piece) {
    if (text.substr(at, piece.size()) != piece) return false;
    at += piece.size();
    return true;
  };
  SmallSet<std::string_view, kMostCodesInPlace> referenced;
  SmallSet<std::uint64_t, kMostCodesInPlace> numbers;
  std::uint64_t expected = 1;
  std::string prefix;
  for (const unit::PackedPart& part : parts) {
    if (!part.code) {
      if (!spells(part.value)) return false;
      if (resolve) written.append(part.value);
      continue;
    }
    if (!referenced.insert(part.value)) return false;
    const std::optional<unit::PackedCode> found = find_code(tag_map, part.value);
    if (!found) return false;
    const unit::PackedCode& code = *found;
    if (code.kind != unit::kPlaceholderStandalone || !code.original_text) return false;
    const auto metadata = read_placeholder_metadata(code);
    if (!metadata || metadata->kind != ProjectedKind::Runtime) return false;
    if (!spells(metadata->token)) return false;
    const ProjectedToken token = parse_projected_token(metadata->token);
    if (metadata->sequence != token.number) return false;
    if (any_order ? !numbers.insert(token.number) : token.number != expected) return false;
    if (expected > 1 && token.prefix != prefix) return false;
    if (expected == 1) prefix = token.prefix;
    ++expected;
    if (resolve) written.append(*code.original_text);
  }
  if (at != text.size() || referenced.size() != tag_map.size()) return false;
  if (!resolve) written.assign(text);
  return true;
}

// The texts of `unit` written from its packed codes, or false (the unit unchanged) when one
// of them needs the full step.
bool write_from_packed(unit::UnitRecord& unit, const PackedUnitCodes& codes, bool resolve) {
  if (unit.tags) return false;  // codes read as objects
  for (std::size_t i = 0; i < unit.targets.size(); ++i)
    if (unit.targets[i].tags) return false;
  thread_local std::string source;
  thread_local std::string target;
  thread_local std::vector<std::string> entries;
  bool source_has_codes = false;
  if (codes.tags) {
    const unit::PackedTagsView view(*codes.tags);
    source_has_codes = !view.source_tag_map.empty();
    if (!runtime_text(unit.source, view.source_tag_map, view.source_parts, resolve, false, source))
      return false;
    if (unit.target) {
      // A target without codes of its own is read against its source's when resolving.
      if (view.target_parts.empty() && view.target_tag_map.empty() && resolve && source_has_codes)
        return false;
      if (!runtime_text(*unit.target, view.target_tag_map, view.target_parts, resolve, true,
                        target))
        return false;
    } else if (!view.target_parts.empty() || !view.target_tag_map.empty()) {
      return false;
    }
  }
  if (entries.size() < unit.targets.size()) entries.resize(unit.targets.size());
  for (std::size_t i = 0; i < unit.targets.size(); ++i) {
    const unit::TargetRecord& entry = unit.targets[i];
    const std::optional<std::string_view> packed =
        i < codes.target_tags.size() ? codes.target_tags[i] : std::nullopt;
    if (!entry.text) {
      if (packed) return false;
      continue;
    }
    if (!packed) {
      if (resolve && source_has_codes) return false;
      entries[i].assign(*entry.text);
      continue;
    }
    const unit::PackedTargetTagsView view(*packed);
    if (view.parts.empty() && view.tag_map.empty() && resolve && source_has_codes) return false;
    if (!runtime_text(*entry.text, view.tag_map, view.parts, resolve, true, entries[i]))
      return false;
  }
  // Every text checked: only now is the unit changed.
  if (codes.tags) {
    unit.source.swap(source);
    if (unit.target) unit.target->swap(target);
  }
  for (std::size_t i = 0; i < unit.targets.size(); ++i)
    if (unit.targets[i].text) unit.targets[i].text->swap(entries[i]);
  return true;
}

}  // namespace

bool runtime_text_from_packed(std::string_view text, const unit::PackedTagMap& tag_map,
                              const unit::PackedParts& parts, bool resolve, bool any_order,
                              std::string& written) {
  try {
    return runtime_text(text, tag_map, parts, resolve, any_order, written);
  } catch (const PlaceholderError&) {
    return false;  // the full step names the unit and the field
  }
}

void prepare_packed_export_record(unit::UnitRecord& unit, const PackedUnitCodes& codes,
                                  bool resolve, std::string_view unit_id) {
  bool written = false;
  try {
    written = write_from_packed(unit, codes, resolve);
  } catch (const PlaceholderError&) {
    written = false;
  }
  if (written) return;
  if (codes.tags && !unit.tags) unit.tags = unit::unpack_tags(*codes.tags);
  for (std::size_t i = 0; i < unit.targets.size() && i < codes.target_tags.size(); ++i) {
    if (codes.target_tags[i] && !unit.targets[i].tags)
      unit.targets[i].tags = unit::unpack_target_tags(*codes.target_tags[i]);
  }
  prepare_export_record_in_place(unit, resolve, unit_id);
}

}  // namespace pavix::placeholder
