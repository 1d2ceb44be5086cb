// The unit an entry stands for, to name it in a refusal: the id a PO reader gives it.
#pragma once

#include <cstdint>
#include <string>

#include "po_output/entry.hpp"

namespace pavix::po_output {

// The id of form `index` of `entry`: its unit-id marker, else msgctxt, U+0004 and msgid
// (msgid alone without a context), then "[<index>]" for a form other than 0.
std::string po_entry_unit_id(const PoEntry& entry, std::uint32_t index = 0);

}  // namespace pavix::po_output
