// The PO header notes of an XLIFF file made from a gettext catalogue: the `prop` elements of
// the first `header`, read with the shared tokenizer up to the point where that header (or
// the first unit or segment) ends; the rest of the file is not read.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace pavix::xliff {

// (document extension key, value) for each header `prop` whose "prop-type" names a PO header
// note, in document order (a later one of the same type comes later and wins). Empty when a
// `trans-unit`, `unit` or `segment` ends before any `header` does. Throws OSError when the
// file cannot be read, ValueError (SyntaxError) for malformed XML before that point.
std::vector<std::pair<std::string, std::string>> read_po_header_notes(const std::string& path);

}  // namespace pavix::xliff
