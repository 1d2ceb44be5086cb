// Which text of a TMX or XLIFF unit becomes the msgstr of a PO entry.
#pragma once

#include <optional>
#include <string>

#include "tmx_xliff/records.hpp"

namespace pavix::conversion {

// The legacy target when there is one; else, with `target_locale`, the first target whose
// locale equals it once both have "_" replaced by "-" (case counts), none when none does;
// else the only target, none without targets. Several targets and no target locale throw
// ValueError "translation unit \"<id>\" has multiple targets; select a target locale for PO
// export".
std::optional<std::string> select_po_target_text(const tmx_xliff::NativeXmlRecord& record,
                                                 const std::optional<std::string>& target_locale);

}  // namespace pavix::conversion
