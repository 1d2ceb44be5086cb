/*
 * Derives the id of an entry's form from the entry's own texts, and keeps an id in the entry only
 * where that derivation gives another, so ids equal to the derived one take no room.
 */
#include "po_output/entry_unit_id.hpp"

#include "unit/unit_id_text.hpp"

namespace pavix::po_output {

std::string po_entry_unit_id(const PoEntry& entry, std::uint32_t index) {
  if (const auto known = entry.unit_ids.find(index); known != entry.unit_ids.end())
    return known->second;
  std::string id;
  bool marked = false;
  for (const std::string& comment : entry.extracted_comments) {
    if (std::optional<std::string> decoded = unit::decode_unit_id(comment)) {
      id = std::move(*decoded);
      marked = true;
      break;
    }
  }
  if (!marked) {
    if (entry.msgctxt) id.append(*entry.msgctxt).append("\x04");
    id.append(entry.msgid);
  }
  // Any derived id takes the suffix, a marker's too: msgid "files" at index 2 gives "files[2]".
  if (index != 0) id.append("[").append(std::to_string(index)).append("]");
  return id;
}

void keep_po_unit_id(PoEntry& entry, std::uint32_t index, std::string_view unit_id) {
  if (unit_id.empty() || po_entry_unit_id(entry, index) == unit_id) return;
  entry.unit_ids.insert_or_assign(index, std::string(unit_id));
}

}  // namespace pavix::po_output
