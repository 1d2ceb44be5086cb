#include "unit/settled_translations.hpp"

#include "pavix/common/which_translation.hpp"
#include "pavix/text/same_locale.hpp"

namespace pavix::unit {

namespace {

// The codes of the legacy target, which spell its text; none when it has none.
OptionalBox<TargetTagsRecord> legacy_codes(const UnitRecord& unit) {
  if (!unit.tags || (unit.tags->target_parts.empty() && unit.tags->target_tag_map.empty()))
    return std::nullopt;
  return TargetTagsRecord{unit.tags->target_tag_map, unit.tags->target_parts};
}

}  // namespace

void settle_translations(UnitRecord& unit, std::optional<std::string_view> document_locale,
                         std::string_view unit_id) {
  if (!unit.target) return;
  const translation::Candidate legacy{true, true, unit.target_edited.set};
  for (TargetRecord& entry : unit.targets) {
    const bool applies = translation::legacy_applies(document_locale.value_or(""), entry.locale);
    const translation::Candidate own{true, entry.text.has_value(), entry.text_edited.set};
    const bool same = entry.text && *entry.text == *unit.target;
    switch (translation::which_translation(true, applies, legacy, own, same)) {
      case translation::Chosen::kLegacy:
        entry.text = unit.target;
        entry.text_edited.set = true;
        entry.tags = legacy_codes(unit);
        break;
      case translation::Chosen::kConflict:
        translation::refuse_two_translations(unit_id, entry.locale);
      default:
        break;
    }
  }
}

const std::optional<std::string>* selected_text(const UnitRecord& unit,
                                                std::optional<std::string_view> locale,
                                                std::optional<std::string_view> document_locale,
                                                std::string_view unit_id) {
  const TargetRecord* entry = nullptr;
  if (locale) {
    // The entry spelled as asked, else the first of that locale spelled another way.
    for (const TargetRecord& each : unit.targets) {
      if (each.locale == *locale) {
        entry = &each;
        break;
      }
      if (!entry && text::same_locale(each.locale, *locale)) entry = &each;
    }
  } else if (unit.targets.size() == 1) {
    entry = &unit.targets.front();
  }
  const translation::Candidate legacy{true, unit.target.has_value(), unit.target_edited.set};
  const translation::Candidate own{entry != nullptr, entry && entry->text.has_value(),
                                   entry && entry->text_edited.set};
  const bool applies =
      !document_locale || (locale && translation::legacy_applies(*document_locale, *locale));
  const bool same = entry && entry->text && unit.target && *entry->text == *unit.target;
  switch (translation::which_translation(locale.has_value(), applies, legacy, own, same)) {
    case translation::Chosen::kLegacy:
      return &unit.target;
    case translation::Chosen::kEntry:
      return &entry->text;
    case translation::Chosen::kNone:
      return nullptr;
    case translation::Chosen::kConflict:
      break;
  }
  translation::refuse_two_translations(unit_id, *locale);
}

}  // namespace pavix::unit
