// What gettext's `msgfmt -c` refuses in an entry, refused before the catalogue is written so a
// catalogue the gettext tools cannot compile is never reported as written.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "po_output/entry.hpp"

namespace pavix::po_output {

// Throws pavix::ValueError naming `unit_id` when the entry it joined holds U+0004 (the
// separator of msgctxt and msgid in a compiled catalogue) in any text, or when a translation
// of a live, non-fuzzy entry begins or ends with a line feed and its msgid does not, or the
// other way round (the same for msgid_plural). A plural entry is translated, as msgfmt judges
// it, once its msgstr[0] is set; then each of its forms is compared. Forms not placed yet
// (`form_rows`) are judged once the entry is placed.
void check_po_entry_for_msgfmt(const PoEntry& entry, std::string_view unit_id);

// Throws pavix::ValueError "translation unit <id> cannot be written as PO: <why>".
[[noreturn]] void refuse_po_unit(std::string_view unit_id, std::string_view why);

// The id of the unit that holds form `index` of the entry being checked.
using PoFormUnitId = std::function<std::string(std::uint32_t index)>;

// Whether msgfmt compiles and checks the entry as a translated plural message: live, not
// fuzzy, with msgstr[0] set.
bool is_translated_plural_entry(const PoEntry& entry);

// For a placed plural entry (its forms as they will be written): throws pavix::ValueError
// naming the unit at fault when the entry is translated (is_translated_plural_entry) and its
// catalogue's header gives no nplurals (`nplurals` none), or the entry holds a form at or
// past it; msgfmt refuses both. A form the entry lacks below the count is the writer's to
// fill before the check.
void check_po_plural_count_for_msgfmt(const PoEntry& entry, std::optional<std::uint32_t> nplurals,
                                      const PoFormUnitId& unit_of_form);

}  // namespace pavix::po_output
