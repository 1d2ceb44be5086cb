// The text form of a gettext catalogue: the header entry and one entry at a time, appended
// to a buffered file. Every line ends with one line feed; every string is escaped by
// escape_po_string and written on one line, never wrapped; comment texts are split at line
// feeds, one prefixed line per piece, and not escaped. Throws OutputFailure from the file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "file_output/buffered_file.hpp"
#include "po_output/entry.hpp"

namespace pavix::po_output {

// One line per piece of every comment: prefix, a blank, the piece.
void write_po_comment_lines(file_output::BufferedFile& file, std::string_view prefix,
                            const std::vector<std::string>& comments);

// Comments, flags and previous lines, msgid "" and msgstr "", one quoted "Key: value\n" line
// per field, an empty line.
void write_po_header(file_output::BufferedFile& file, const PoHeaderEntry& header);

// Comments, references, flags, previous lines, msgctxt (when present), msgid, then
// msgid_plural with msgstr[n] in ascending n, or msgstr; an empty line.
void write_po_entry(file_output::BufferedFile& file, const PoEntry& entry);

// The text write_po_entry writes, appended to `out`.
void append_po_entry_text(std::string& out, const PoEntry& entry);

}  // namespace pavix::po_output
