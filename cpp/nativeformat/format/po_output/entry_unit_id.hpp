// The unit an entry stands for, to name it in a refusal: the id a PO reader gives it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "po_output/entry.hpp"

namespace pavix::po_output {

// The id of form `index` of `entry`: the one it keeps for the form (PoEntry::unit_ids), else
// its unit-id marker, else msgctxt, U+0004 and msgid (msgid alone without a context), then
// "[<index>]" for a form other than 0.
std::string po_entry_unit_id(const PoEntry& entry, std::uint32_t index = 0);

// Keeps `unit_id` as the id of form `index` of `entry` where po_entry_unit_id would give
// another; an empty id is not kept.
void keep_po_unit_id(PoEntry& entry, std::uint32_t index, std::string_view unit_id);

}  // namespace pavix::po_output
