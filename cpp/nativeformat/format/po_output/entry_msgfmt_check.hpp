// What gettext's `msgfmt -c` refuses in an entry, refused before the catalogue is written so a
// catalogue the gettext tools cannot compile is never reported as written.
#pragma once

#include <string_view>

#include "po_output/entry.hpp"

namespace pavix::po_output {

// Throws pavix::ValueError naming `unit_id` when the entry it joined holds U+0004 (the
// separator of msgctxt and msgid in a compiled catalogue) in any text, or when a translation
// of a live, non-fuzzy entry begins or ends with a line feed and its msgid does not, or the
// other way round (the same for msgid_plural). A plural entry is translated, as msgfmt
// judges it, once its msgstr[0] is set; then each of its forms is compared. Forms not placed
// yet (`form_rows`) are judged once the entry is placed.
void check_po_entry_for_msgfmt(const PoEntry& entry, std::string_view unit_id);

}  // namespace pavix::po_output
