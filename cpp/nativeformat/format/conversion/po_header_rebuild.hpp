// The PO header of a TMX or XLIFF file converted to PO. PO-derived files keep it as header
// properties ("x-po-metadata-json" with the fields as JSON, and one property per header
// comment kind, lines joined by line feeds) or as a gettext domain header unit (restype
// "x-gettext-domain-header") whose text is the header itself.
#pragma once

#include <optional>
#include <string>

#include "conversion/unit_po_properties.hpp"
#include "po_output/entry.hpp"
#include "po_output/po_text.hpp"
#include "tmx_xliff/records.hpp"

namespace pavix::conversion {

// The header before any unit: fields from the metadata JSON (the TMX header property
// "property.x_po_metadata_json", else the XLIFF properties "po_metadata_json" or
// "x_po_metadata_json"), in key order; then the comment, flag and previous lists from the
// TMX header properties, then from the XLIFF ones, each value split at every line feed with
// empty pieces kept. Throws ValueError "invalid PO metadata JSON: <description>".
po_output::PoHeaderEntry prepare_po_header(const tmx_xliff::ReaderHeader& reader_header,
                                           const po_output::TextMap& xliff_properties);

// Folds a gettext domain header unit into `header`: the "Key: value" lines of its target (of
// `target_locale`), else of its source, set in place or appended; then the fields of its
// metadata JSON; then its comments, flags and previous lines, each unless already there.
// Throws the errors of select_po_target_text and "invalid PO metadata JSON: ...".
void fold_gettext_header_unit(po_output::PoHeaderEntry& header,
                              const tmx_xliff::NativeXmlRecord& record,
                              const UnitPoProperties& properties,
                              const std::optional<std::string>& target_locale);

// "Content-Type", "Content-Transfer-Encoding" and, with a target locale, "Language", each set
// in place or appended; a "Language" field that names the target locale in another spelling
// (case, "_" for "-") is kept as it is.
void set_default_po_header_fields(po_output::PoHeaderEntry& header,
                                  const std::optional<std::string>& target_locale);

}  // namespace pavix::conversion
