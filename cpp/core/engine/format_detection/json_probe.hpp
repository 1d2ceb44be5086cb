// Whether a JSON text is the toolkit's JSON document dump: an object with a string
// "source_locale" and a "data" object that is empty or whose first unit is an object with a
// string "source". The text is read through a small pull tokenizer, never built as a tree;
// reading stops as soon as the answer is known, so a dump of any size costs its first unit.
#pragma once

#include "pavix/io/byte_source.hpp"

namespace pavix::format_detection {

// Answers for the UTF-8 text of `source` (one leading byte-order mark dropped). Malformed
// JSON up to the decision point, invalid UTF-8 met on the way, a nesting deeper than
// kJsonProbeMaxDepth and a failed read (pavix::OSError) all answer false. Never throws
// anything but std::bad_alloc.
bool is_document_dump(io::ByteSource& source);

}  // namespace pavix::format_detection
