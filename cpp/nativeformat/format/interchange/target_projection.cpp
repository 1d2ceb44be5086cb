#include "interchange/target_projection.hpp"

#include <algorithm>
#include <utility>

#include "pavix/common/which_translation.hpp"
#include "unit/settled_translations.hpp"

namespace pavix::interchange {
namespace {

using namespace unit;

template <class T>
void take_if_present(std::optional<T>& into, std::optional<T>& from) {
  if (from) into = std::move(from);
}

void empty_target_half(UnitRecord& unit) {
  if (!unit.tags) return;
  unit.tags->target_tag_map.clear();
  unit.tags->target_parts.clear();
}

}  // namespace

void merge_string_pairs(StringPairs& into, StringPairs from) {
  for (auto& pair : from) {
    auto same = std::find_if(into.begin(), into.end(),
                             [&](const auto& kept) { return kept.first == pair.first; });
    if (same != into.end()) {
      same->second = std::move(pair.second);
    } else {
      into.push_back(std::move(pair));
    }
  }
}

bool project_onto_locale(UnitRecord& unit, const ProjectionOptions& options,
                         std::string_view unit_id) {
  const TargetRecord* chosen =
      selected_entry(unit, options.locale, options.document_locale, unit_id);
  auto entry = unit.targets.begin() + (chosen ? chosen - unit.targets.data() : 0);
  if (!chosen) {
    unit.targets.clear();
    if (unit.target && (!options.document_locale ||
                        translation::legacy_applies(*options.document_locale, options.locale))) {
      return true;
    }
    // A copy left with no target is new: the unit's status described the target it lost.
    unit.target.reset();
    unit.status = NativeStatus::New;
    empty_target_half(unit);
    return options.include_missing;
  }
  TargetRecord found = std::move(*entry);
  unit.targets.clear();
  unit.target = std::move(found.text);
  if (found.status) unit.status = found.status;
  if (found.plural) unit.plural = std::move(found.plural);
  MetaRecord& meta = unit.meta;
  take_if_present(meta.usage_count, found.meta.usage_count);
  take_if_present(meta.last_used, found.meta.last_used);
  take_if_present(meta.first_used, found.meta.first_used);
  take_if_present(meta.created, found.meta.created);
  take_if_present(meta.updated, found.meta.updated);
  take_if_present(meta.max_length, found.meta.max_length);
  take_if_present(meta.min_length, found.meta.min_length);
  merge_string_pairs(meta.extensions, std::move(found.meta.extensions));
  if (!found.comments.empty()) unit.comments = std::move(found.comments);
  merge_string_pairs(unit.extensions, std::move(found.extensions));
  if (found.tags) {
    if (!unit.tags) unit.tags.emplace();
    unit.tags->target_tag_map = std::move(found.tags->tag_map);
    unit.tags->target_parts = std::move(found.tags->parts);
  } else {
    empty_target_half(unit);
  }
  return true;
}

}  // namespace pavix::interchange
