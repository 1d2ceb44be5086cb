// A catalogue entry as one byte string and back, for entries held outside their record while a
// catalogue is built (in memory by PoEntryStore, on disk by the entry spool). Lengths and
// numbers are LEB128 varints, texts their bytes: an entry costs its texts and a byte or two a
// field. The bytes never leave the process that wrote them.
#pragma once

#include <string>
#include <string_view>

#include "po_output/entry.hpp"

namespace pavix::po_output {

// Appends the encoding of `entry` to `out`.
void encode_po_entry(std::string& out, const PoEntry& entry);

// The entry `encoding` holds (as encode_po_entry wrote it; bytes past its end are ignored).
PoEntry decode_po_entry(std::string_view encoding);

}  // namespace pavix::po_output
