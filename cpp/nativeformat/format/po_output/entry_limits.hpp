// The bounds of one catalogue entry and of the header: the writer holds an entry whole while
// it is spooled and rendered, so its size is refused past these before either. Sizes count the
// UTF-8 bytes of field texts, not what rendering adds (quotes, escapes, prefixes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "po_output/entry.hpp"
#include "po_output/limits.hpp"

namespace pavix::po_output {

// Throws pavix::ValueError "PO <field_name> exceeds the 16777216-byte rendering limit".
void check_po_field_size(std::string_view value, std::string_view field_name);

// Throws pavix::ValueError "PO entry exceeds the 65536-<what> limit" when `count` is past the
// repeated-field bound.
void check_po_repeated_count(std::size_t count, std::string_view what);

// Flags, references and the counted size of every field together.
void check_po_entry_limits(const PoEntry& entry);

// Number of fields, then keys and values together, pair by pair.
void check_po_metadata_limits(const std::vector<TextPair>& fields);

// An explicit plural index (an extension text read as a signed decimal with optional white
// space around it and single underscores between digits). Throws pavix::ValueError
// "Invalid gettext plural index: <quoted text>" or "Gettext plural index must be between 0 and
// 4294967295, got <n>".
std::uint32_t parse_explicit_gettext_index(std::string_view text);

// The bracketed index at the end of a plural unit's id, as "[digits]" with no line feed in
// the id; none when it has none. Throws pavix::ValueError "Gettext plural index must not
// exceed 4294967295, got <n>" for a larger one.
struct PluralSuffix {
  std::string_view base;
  std::uint32_t index;
};
std::optional<PluralSuffix> plural_id_suffix(std::string_view unit_id);

}  // namespace pavix::po_output
