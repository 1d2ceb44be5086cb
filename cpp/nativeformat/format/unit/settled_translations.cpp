#include "unit/settled_translations.hpp"

#include "pavix/common/which_translation.hpp"

namespace pavix::unit {

void settle_translations(UnitRecord& unit, std::optional<std::string_view> document_locale,
                         std::string_view unit_id) {
  if (!unit.target) return;
  const translation::Candidate legacy{true, true, unit.target_edited.set};
  for (TargetRecord& entry : unit.targets) {
    const bool applies = !document_locale || *document_locale == entry.locale;
    const translation::Candidate own{true, entry.text.has_value(), entry.text_edited.set};
    const bool same = entry.text && *entry.text == *unit.target;
    switch (translation::which_translation(true, applies, legacy, own, same)) {
      case translation::Chosen::kLegacy:
        entry.text = unit.target;
        entry.text_edited.set = true;
        entry.tags = std::nullopt;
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
    for (const TargetRecord& each : unit.targets) {
      if (each.locale == *locale) {
        entry = &each;
        break;
      }
    }
  } else if (unit.targets.size() == 1) {
    entry = &unit.targets.front();
  }
  const translation::Candidate legacy{true, unit.target.has_value(), unit.target_edited.set};
  const translation::Candidate own{entry != nullptr, entry && entry->text.has_value(),
                                   entry && entry->text_edited.set};
  const bool applies = !document_locale || (locale && *document_locale == *locale);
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
