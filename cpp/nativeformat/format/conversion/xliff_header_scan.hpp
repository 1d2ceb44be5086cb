// The PO header that a PO-derived XLIFF file keeps as properties of its `header` element.
// The record reader does not keep XLIFF header properties, so the conversion to PO reads the
// head of the file once more, up to the first unit.
#pragma once

#include <string>

#include "po_output/po_text.hpp"

namespace pavix::conversion {

// Every `prop` before the first trans-unit, unit or segment, under its normalised name
// ("prop-type", else "type"; a later property of the same name replaces an earlier one).
// Throws OSError when the file cannot be read, "invalid XML: ..." for malformed markup,
// ValueError "cannot decode XLIFF header text: ...", "cannot decode XLIFF header CDATA:
// ...", the reference and attribute errors, and "interchange PO field contains U+XXXX, ..."
// for a property text outside XML 1.0.
po_output::TextMap scan_xliff_header_properties(const std::string& path);

}  // namespace pavix::conversion
