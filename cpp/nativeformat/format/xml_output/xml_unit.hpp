// One unit reduced to what the generic TMX and XLIFF writer puts into a file. The document
// export builds it from a unit record (export_unit/prepare.hpp), having already chosen the
// XLIFF target and status; a TMX or XLIFF conversion hands over the unit as read and lets
// the writer choose the XLIFF target.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pavix::xml_output {

struct XmlUnit {
  std::string unit_id;
  std::string source;
  // Per-locale targets in unit order: (locale, text).
  std::vector<std::pair<std::string, std::string>> targets;
  // "new" ... "rejected", or "unknown" for none.
  std::string status = "unknown";
  // The legacy target, or (when `target_chosen`) the XLIFF target picked by the caller.
  std::optional<std::string> target;
  // True when `target` is the caller's final XLIFF choice: the writer then writes it (or no
  // target when absent) instead of looking for the document's target locale in `targets`.
  bool target_chosen = false;
  // The unit's extensions as text; "unit_id" names the XLIFF id and the TMX tuid, "space"
  // the XLIFF xml:space.
  std::unordered_map<std::string, std::string> properties;
};

}  // namespace pavix::xml_output
