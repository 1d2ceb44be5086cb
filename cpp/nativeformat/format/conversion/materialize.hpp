// The unit record of one TMX or XLIFF record, for a document loaded whole from the file.
#pragma once

#include <optional>
#include <string>

#include "tmx_xliff/records.hpp"
#include "unit/unit_record.hpp"

namespace pavix::conversion {

// Extensions: the record's, with "unit_id" added when missing and "domain" set when `domain`
// is a non-empty text. The status by name ("unknown" and unknown names: none). XLIFF records
// with at most one target keep it as the legacy target (its locale dropped); otherwise every
// target pair becomes a target (empty text: none) beside the record's legacy target.
// Everything else is empty. The fragment is not used.
unit::UnitRecord unit_record_of(tmx_xliff::NativeXmlRecord&& record, bool xliff,
                                const std::optional<std::string>& domain);

}  // namespace pavix::conversion
