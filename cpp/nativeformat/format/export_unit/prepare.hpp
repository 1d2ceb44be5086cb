// What the document export to TMX and XLIFF can write natively, and the unit reduced to it.
// A unit that carries anything the generic XML writer cannot express (inline codes beyond
// plain text, plural data, metadata, comments, TMX contexts, "property." extensions, target
// details) is declined; the export then leaves the whole document to the package's own
// writer. Nothing here fails or touches the interpreter.
#pragma once

#include <optional>
#include <string>

#include "unit/document_header.hpp"
#include "unit/unit_record.hpp"
#include "xml_output/xml_unit.hpp"

namespace pavix::export_unit {

// The unit as the XML writer takes it, or none when declined. XLIFF picks its target here:
// the target whose locale equals the header's target locale byte for byte, else (without a
// legacy target) the only target, else the legacy target; a chosen target's status replaces
// the unit's when it has one. TMX keeps the legacy target and the unit's status. `targets`
// lists every target that has a text; properties are the extensions plus "unit_id" (the id)
// unless the extensions hold that key.
std::optional<xml_output::XmlUnit> prepare_export_unit(std::string unit_id, unit::UnitRecord record,
                                                       const unit::ReaderHeader& header,
                                                       bool xliff);

// source_locale, target_locale, format_version (in `version`), export_origin,
// export_timestamp, target_locales and every extension key and value are XML 1.0 text.
bool header_is_xml10_text(const unit::ReaderHeader& header);

// Every text of the unit (id, source, target, targets, status, properties) is XML 1.0 text.
bool unit_is_xml10_text(const xml_output::XmlUnit& unit);

// The header extension "input_format" is exactly "docx" or "pptx".
bool is_office_input_format(const unit::ReaderHeader& header);

}  // namespace pavix::export_unit
