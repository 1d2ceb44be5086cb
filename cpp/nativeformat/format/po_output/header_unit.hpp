// The gettext domain header carried as an ordinary unit (extension xliff_restype =
// "x-gettext-domain-header", as XLIFF files made from catalogues hold it): when a document
// is written as PO, that unit becomes the catalogue header instead of an entry.
#pragma once

#include "po_output/po_text.hpp"
#include "unit/unit_record.hpp"

namespace pavix::po_output {

// True when the unit's extensions hold the exact pair xliff_restype =
// "x-gettext-domain-header".
bool is_gettext_domain_header_unit(const unit::UnitRecord& record);

// Merges the unit's header lines (its target, else its source; "Key: value" per line) into
// `fields` (a key already there takes the new value in its place) and appends its comments
// to "po_header_translator_comments" or "po_header_extracted_comments" of `extensions`, and
// its flags ("fuzzy" for a draft, then those of its "flags" extension) to "po_header_flags",
// joined by line feeds. Never fails: the texts are UTF-8.
void fold_po_header_unit(TextMap& extensions, std::vector<TextPair>& fields,
                         const unit::UnitRecord& record);

}  // namespace pavix::po_output
