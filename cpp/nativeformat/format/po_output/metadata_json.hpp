// The PO header fields as the compact JSON object that documents carry in the extension
// "po_metadata_json" and PO-derived TMX and XLIFF files in the "x-po-metadata-json" property.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "po_output/entry.hpp"

namespace pavix::po_output {

// One JSON object: keys in ascending byte order, the last value of a repeated key kept, no
// blanks, strings with the JSON escapes (\" \\ \b \f \n \r \t, \u00XX for other controls).
// The texts are UTF-8, so encoding cannot fail.
std::string encode_po_metadata_json(const std::vector<TextPair>& fields);

// The members of a JSON object whose values are all strings, in ascending byte order of
// their keys, the last value of a repeated key kept. Throws pavix::ValueError with a
// description ("expected a JSON object", "member value must be a string", "invalid escape",
// "trailing characters", ...) for any other text.
std::vector<TextPair> decode_po_metadata_json(std::string_view json);

}  // namespace pavix::po_output
