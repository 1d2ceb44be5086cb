// Choosing the reader of a file or of bytes whose format the caller did not name: the path's
// suffix first, then content probes (the interchange magic line, the JSON document probe, the
// office package probe, the first XML element, HTML markers, PO keywords, CSV commas).
#pragma once

#include <string>
#include <string_view>

#include "format_detection/input_format.hpp"

namespace pavix::format_detection {

// The format of the file at `path` (the path's normal text form; messages quote it as given).
// Throws ValueError "Macro-enabled Office files are not supported: <path>" for a macro suffix,
// the office probe's errors for a refused ".xlsx", ".docx" or ".pptx" package, and "Could not
// detect input format for file: <path>" when no rule decides.
InputFormat detect_path(const std::string& path);

// The format of a file's content held in memory. Throws ValueError with one of the texts
// "Could not detect input format for empty byte input", "ZIP byte input exceeds the 100000-
// entry format-detection limit", "Macro-enabled Office byte input is not supported", "Could
// not detect input format for ZIP byte input", "Could not detect input format for byte input".
InputFormat detect_bytes(std::string_view data);

// Whether the first significant line of the file starts with "@pavix": blank lines and "#"
// comment lines are skipped, trailing carriage returns and spaces cut, and a line longer than
// kMaxMagicLineBytes answers false. Any I/O failure answers false.
bool path_has_magic(const std::string& path);

// The first significant line of `data` by the same rules, without the length limit; empty
// when there is none. The view points into `data`.
std::string_view first_significant_line(std::string_view data);

// The format of an XML document by the local name of its root, compared lower-cased: tmx,
// xliff or html. Throws ValueError "Unsupported localization format root: <name>".
InputFormat format_from_root(std::string_view root_name);

// Whether the file at `path` is the JSON document dump (see json_probe.hpp); a file that cannot
// be opened or read answers false.
bool path_is_document_dump(const std::string& path);

}  // namespace pavix::format_detection
