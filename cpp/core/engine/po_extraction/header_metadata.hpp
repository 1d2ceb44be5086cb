// The fields of a catalogue's header entry: its msgstr split into lines at every line
// boundary the interpreter's str.splitlines() knows, each line split at its first colon into a
// name and a value, both without white space at their ends. Lines without a colon are
// skipped; a later line with the same name replaces the value, the name keeping its first
// place. Never fails.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pavix::po_extraction {

using HeaderFields = std::vector<std::pair<std::string, std::string>>;

HeaderFields metadata_from_header(std::string_view msgstr);

// The value of field `name` (exact case), or none.
const std::string* header_field(const HeaderFields& fields, std::string_view name);

// The fields as compact JSON, names sorted by code point, non-ASCII written as it is.
std::string header_fields_json(const HeaderFields& fields);

}  // namespace pavix::po_extraction
