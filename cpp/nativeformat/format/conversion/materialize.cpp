/*
 * Moves one reader record into a unit record, consuming the record. The extension map is completed
 * first and then flattened into the unit's list, so both additions travel with the rest.
 */
#include "conversion/materialize.hpp"

#include "unit/status.hpp"

namespace pavix::conversion {

unit::UnitRecord unit_record_of(tmx_xliff::NativeXmlRecord&& record, bool xliff,
                                const std::optional<std::string>& domain) {
  unit::UnitRecord unit;
  tmx_xliff::StringMap& extensions = record.extensions;
  extensions.try_emplace("unit_id", record.unit_id);
  if (domain && !domain->empty()) extensions.insert_or_assign("domain", *domain);
  unit.extensions.reserve(extensions.size());
  for (auto& [key, value] : extensions) unit.extensions.emplace_back(key, std::move(value));
  unit.source = std::move(record.source);
  const std::uint8_t status = unit::parse_translation_status(record.status);
  // The bound is tested before the cast, so a code outside the enum leaves the status unset.
  if (status < unit::kStatusCount) unit.status = static_cast<unit::NativeStatus>(status);
  // An XLIFF record with the single pair ("de", "Haus") gives target "Haus" and no targets list;
  // with two pairs, both go to the list.
  if (xliff && record.targets.size() <= 1) {
    unit.target = record.targets.empty() ? std::move(record.target)
                                         : std::move(record.targets.front().second);
    return unit;
  }
  unit.target = std::move(record.target);
  unit.targets.reserve(record.targets.size());
  for (auto& [locale, text] : record.targets) {
    unit::TargetRecord target;
    target.locale = std::move(locale);
    if (!text.empty()) target.text = std::move(text);
    unit.targets.push_back(std::move(target));
  }
  return unit;
}

}  // namespace pavix::conversion
