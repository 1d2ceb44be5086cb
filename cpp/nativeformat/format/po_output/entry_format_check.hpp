// The format strings of an entry as `msgfmt -c` judges them: each translation of a message
// whose flags name a format (c-format, python-format, ...) must take the arguments the text it
// translates takes, so that the program's arguments fit the translation.
#pragma once

#include <vector>

#include "po_output/entry.hpp"
#include "po_output/entry_msgfmt_check.hpp"

namespace pavix::po_output {

// For an entry as it will be written (its plural forms placed): keeps in `refusals` a refusal
// naming the unit of the form at fault when a translation of the entry, live, not fuzzy and
// translated (a plural one once its msgstr[0] is set), is refused by msgfmt for a format its
// flags name ("<language>-format" or "possible-<language>-format", not "no-<language>-format";
// the formats placeholder/gettext_format.hpp reads are judged): a C-style format string that
// numbers some directives ("%2$s") and not others ("%s"), or one whose
// directives do not stand for the arguments of the text it translates (the msgid; the
// msgid_plural for each form of a plural message). A singular message, a plural one written
// with msgstr[0] alone, and a form `often` marks (plural_distribution.hpp) take every argument
// of that text; other forms may leave one out. No translation takes an argument that text
// does not have, and none is judged where that text is itself no valid format string.
void check_po_entry_formats(const PoEntry& entry, const std::vector<bool>& often,
                            const PoFormUnitId& unit_of_form, MsgfmtRefusals& refusals);

// Whether msgfmt -c takes the singular `entry`: nothing msgfmt_refusals finds, and its
// translation fits each format its flags name that placeholder/gettext_format.hpp reads
// (formats it does not read are not judged here).
bool msgfmt_takes(const PoEntry& entry);

}  // namespace pavix::po_output
