// The obsolete ("#~") entries of a catalogue, carried by the document it was read into as the
// PO text of those entries in one document extension: they are no units (no other format has
// a place for them and no writer but the PO writer looks at them), and the PO writer puts them
// back after the live entries, so that a catalogue read and written keeps them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "po/entry.hpp"
#include "po_output/entry.hpp"

namespace pavix::po_output {

// The document extension holding the obsolete entries' PO text.
inline constexpr std::string_view kObsoleteEntriesExtension = "po_obsolete_entries";

// The obsolete entry `entry` as the PO writer writes it.
PoEntry obsolete_po_entry(po::NativePoEntry entry);

// Appends the obsolete entry `entry` as the PO writer writes it, with its empty line.
void append_obsolete_po_entry(std::string& out, const po::NativePoEntry& entry);

// The entries of an extension's text, each marked obsolete. Throws pavix::ValueError naming
// the extension for a text that does not read as PO or holds an entry that is not obsolete.
std::vector<PoEntry> read_obsolete_po_entries(std::string_view text);

}  // namespace pavix::po_output
