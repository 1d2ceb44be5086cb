// PO allows characters that XML 1.0 forbids (most control characters). Before an entry is
// written as TMX or XLIFF every text of it is tested, so a file is never written that XML
// readers refuse.
#pragma once

#include <string_view>

#include "po_output/entry.hpp"

namespace pavix::po_output {

// Throws pavix::ValueError "<label> of unit "<id>" contains U+XXXX, which is not permitted in
// XML 1.0" for the first refused character, with ' in "<file>"' after the unit when `file`
// (the catalogue read) is given, testing in order: msgid ("PO msgid"), msgid_plural ("PO
// msgid_plural"), msgstr ("PO msgstr"), msgctxt ("PO msgctxt"), plural forms, flags,
// extracted and translator comments and previous lines ("PO entry field"), then each
// reference's path ("PO reference path") and line ("PO reference line").
void check_po_entry_xml_chars(const PoEntry& entry, std::string_view file = {});

// Keys ("PO metadata key") and values ("PO metadata value") of the header fields, then its
// comments, flags and previous lines ("PO entry field").
void check_po_header_xml_chars(const PoHeaderEntry& header);

}  // namespace pavix::po_output
