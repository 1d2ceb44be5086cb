// The tokens the readers' projection writes in place of placeholders ("{PAVIX_P1}"). A text
// holding one is in token form: its placeholders are written in the unit's codes, not in the
// text itself.
#pragma once

#include <string_view>

namespace pavix::matching {

// Whether `text` holds "{PAVIX_P<n>}", n a number without leading zeros.
bool holds_projected_token(std::string_view text);

}  // namespace pavix::matching
