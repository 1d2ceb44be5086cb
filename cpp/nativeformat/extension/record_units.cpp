#include "record_units.hpp"

#include <utility>

#include "conversion/materialize.hpp"
#include "tmx_xliff/vocabulary.hpp"
#include "unit/status.hpp"

namespace pavix::nativeformat {

bool builds_natively(const tmx_xliff::NativeXmlRecord& record) {
  return !record.is_complex || record.restype.has_value();
}

std::optional<PluralFormCandidate> append_unlinked_record_unit(
    tmx_xliff::NativeXmlRecord&& record, const RecordUnitRules& rules,
    std::vector<unit::UnitRecord>& units) {
  if (record.restype && !record.restype->empty())
    record.extensions.insert_or_assign("xliff_restype", std::move(*record.restype));
  std::optional<std::string> plural_group;
  if (const auto group = record.extensions.find(std::string(tmx_xliff::kPluralGroupKey));
      group != record.extensions.end()) {
    plural_group = std::move(group->second);
    record.extensions.erase(group);
  }
  // The reader leaves no status for an XLIFF 1.x unit without a target and for an XLIFF 2
  // segment without a state: both are new, as the full unit parser reads them.
  if (rules.xliff && rules.reads_status &&
      unit::parse_translation_status(record.status) >= unit::kStatusCount &&
      (record.extensions.contains("xliff_version") || (!record.target && record.targets.empty())))
    record.status = "new";
  // In full mode the forms of a gettext plural message carry their plural and PO keys.
  std::optional<PluralFormCandidate> candidate;
  if (rules.full && rules.xliff && GettextPluralForms::names_form(record.unit_id, plural_group))
    candidate = PluralFormCandidate{record.unit_id, std::move(plural_group), record.source};
  const bool keep_targets = rules.xliff && rules.keep_targets;
  units.push_back(
      conversion::unit_record_of(std::move(record), rules.xliff && !keep_targets, rules.domain));
  if (keep_targets) {
    unit::UnitRecord& unit = units.back();
    for (unit::TargetRecord& target : unit.targets) {
      if (!target.text) target.text.emplace();
      target.status = unit.status;
    }
  }
  return candidate;
}

void append_record_unit(tmx_xliff::NativeXmlRecord&& record, const RecordUnitRules& rules,
                        std::vector<unit::UnitRecord>& units, GettextPluralForms& plural_forms) {
  if (std::optional<PluralFormCandidate> form =
          append_unlinked_record_unit(std::move(record), rules, units))
    plural_forms.assign(form->unit_id, form->group, form->source, units, units.size() - 1);
}

}  // namespace pavix::nativeformat
