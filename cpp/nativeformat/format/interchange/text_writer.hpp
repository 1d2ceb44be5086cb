// The canonical interchange text: the magic line and the `document` block of a header, and
// one `unit` block per unit, in a fixed statement order with values equal to their defaults
// left out, so that reading a written file back gives the records that were written.
//
// Every line is measured before its first byte is written; a line above
// kMaxCanonicalLineBytes (block closings, the blank line before a unit, the magic line and
// "document {" are never that long and are not measured) fails with LineTooLong and nothing
// of it is written. Writing stops at the first failing statement: a refused line or the
// output's I/O error. Keys are not checked for repeats here (the file writer validates a
// unit before it writes it).
#pragma once

#include <optional>
#include <string_view>

#include "failure/writer_error.hpp"
#include "interchange/output_buffer.hpp"
#include "unit/document_header.hpp"
#include "unit/unit_record.hpp"

namespace pavix::interchange {

// "@pavix 1" and the `document` block.
std::optional<failure::WriterError> write_interchange_header(OutputBuffer& out,
                                                             const unit::DocumentHeader& header);

// An empty line and the unit's block, labelled with `unit_id`.
std::optional<failure::WriterError> write_unit_block(OutputBuffer& out, std::string_view unit_id,
                                                     const unit::UnitRecord& unit);

}  // namespace pavix::interchange
