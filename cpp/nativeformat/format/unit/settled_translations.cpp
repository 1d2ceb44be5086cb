/*
 * Works out, for each locale, whether the legacy target or the locale's own entry holds the
 * translation, leaving the decision to which_translation. The settling pass rewrites the unit so
 * that both places agree; the two selectors only read it and return pointers into it. All of them
 * describe the two sides as Candidates and refuse a unit that gives no single answer.
 */
#include "unit/settled_translations.hpp"

#include "pavix/common/which_translation.hpp"
#include "pavix/text/same_locale.hpp"

namespace pavix::unit {

namespace {

// The codes of the legacy target, which spell its text; none when it has none.
OptionalBox<TargetTagsRecord> legacy_codes(const UnitRecord& unit) {
  // Tags that hold only source codes count as none, so the entry gets no empty record.
  if (!unit.tags || (unit.tags->target_parts.empty() && unit.tags->target_tag_map.empty()))
    return std::nullopt;
  return TargetTagsRecord{unit.tags->target_tag_map, unit.tags->target_parts};
}

}  // namespace

void settle_translations(UnitRecord& unit, std::optional<std::string_view> document_locale,
                         std::string_view unit_id) {
  if (!unit.target) return;
  // The same for every entry, because the unit's own target and tags stay unchanged until the loop
  // is over.
  const translation::Candidate legacy{true, true, unit.target_edited.set};
  // The entry that is the edit of the one locale the legacy target belongs to.
  const TargetRecord* edited = nullptr;
  for (TargetRecord& entry : unit.targets) {
    const bool applies = translation::legacy_applies(document_locale.value_or(""), entry.locale);
    const translation::Candidate own{true, entry.text.has_value(), entry.text_edited.set};
    // Compares the texts only; differing codes do not make two translations.
    const bool same = entry.text && *entry.text == *unit.target;
    switch (translation::which_translation(true, applies, legacy, own, same)) {
      case translation::Chosen::kLegacy:
        entry.text = unit.target;
        entry.text_edited.set = true;
        // Assigned even when there are no legacy codes: the entry's old codes belong to the text
        // just replaced.
        entry.tags = legacy_codes(unit);
        break;
      case translation::Chosen::kEntry:
        // Only remembered here, since later entries must still be compared with the old legacy
        // target. Equal texts need no copying, and without a document locale the legacy target
        // belongs to no one locale.
        if (document_locale && applies && entry.text && !same) edited = &entry;
        break;
      case translation::Chosen::kConflict:
        translation::refuse_two_translations(unit_id, entry.locale);
      default:
        break;
    }
  }
  // The legacy target follows it, so that no copy keeps two translations of that locale.
  if (edited) {
    unit.target = edited->text;
    // Tags are created only when there are codes to store; a unit without them on either side
    // stays without.
    if (edited->tags && !unit.tags) unit.tags.emplace();
    if (unit.tags) {
      // An entry without codes empties the target side, whose codes spelled the old text. The
      // source codes in the same record are kept.
      unit.tags->target_tag_map = edited->tags ? edited->tags->tag_map : TagMap{};
      unit.tags->target_parts = edited->tags ? edited->tags->parts : SegmentParts{};
    }
  }
}

const TargetRecord* selected_entry(const UnitRecord& unit, std::optional<std::string_view> locale,
                                   std::optional<std::string_view> document_locale,
                                   std::string_view unit_id) {
  const auto locale_at = [&](std::size_t i) -> std::string_view { return unit.targets[i].locale; };
  translation::EntryFound found;
  if (locale) {
    found = translation::entry_for_locale(unit.targets.size(), locale_at, *locale,
                                          document_locale.value_or(""));
  } else if (!unit.target) {
    // Without a locale, entries count only when the legacy target is absent, and only those with
    // text are considered.
    found = translation::entry_without_locale(
        unit.targets.size(), [&](std::size_t i) { return unit.targets[i].text.has_value(); });
  }
  if (found.ambiguous())
    translation::refuse_unplaced(unit_id, locale ? &*locale : nullptr, found, locale_at);
  return found.index == translation::kNoEntry ? nullptr : &unit.targets[found.index];
}

const std::optional<std::string>* selected_text(const UnitRecord& unit,
                                                std::optional<std::string_view> locale,
                                                std::optional<std::string_view> document_locale,
                                                std::string_view unit_id) {
  const TargetRecord* entry = selected_entry(unit, locale, document_locale, unit_id);
  const translation::Candidate legacy{true, unit.target.has_value(), unit.target_edited.set};
  const translation::Candidate own{entry != nullptr, entry && entry->text.has_value(),
                                   entry && entry->text_edited.set};
  // In a document without a target locale the legacy target may answer any request; otherwise a
  // locale must be asked for and match.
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
  // Must not return, as no value follows for the caller.
  translation::refuse_two_translations(unit_id, *locale);
}

}  // namespace pavix::unit
