/*
 * Picks one text of a unit by falling through an order of preference: the legacy target, the
 * target of the requested locale, then a sole target.
 */
#include "conversion/po_target_text.hpp"

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/text/display_quoted.hpp"
#include "pavix/text/same_locale.hpp"

namespace pavix::conversion {

std::optional<std::string> select_po_target_text(const tmx_xliff::NativeXmlRecord& record,
                                                 const std::optional<std::string>& target_locale) {
  if (record.target) return record.target;
  if (target_locale) {
    for (const auto& [locale, text] : record.targets) {
      if (text::same_locale(locale, *target_locale)) return text;
    }
    // A requested locale without a match ends the search: a unit with only "de" gives nothing for
    // "fr", not the German text.
    return std::nullopt;
  }
  if (record.targets.empty()) return std::nullopt;
  if (record.targets.size() > 1) {
    throw_error(ErrorCode::po_unit_multiple_targets, text::display_quoted(record.unit_id));
  }
  return record.targets.front().second;
}

}  // namespace pavix::conversion
