// The block decoders of the interchange reader: the statements of one block, pulled from a
// LineSource up to the block's closing brace, into one native record. Each decoder is given
// the depth of the block's statements (one deeper than its opening line) and returns the
// record with the closing brace consumed, or the first diagnostic (nothing partial):
//   PVX008 "<block> block is missing required field <quoted name>" at the closing brace;
//   PVX009 "duplicate field|map key|target locale|source tag key|target tag key|tag key <q>";
//   PVX010 "unknown field or block <quoted name> in <block>" ("unknown field <q> in meta");
//   PVX013 "invalid status|category|type value <quoted identifier>";
//   PVX014 "<name> must be a property|named property|block|named block";
//   PVX017 "<name> requires a <kind>" ("map value requires a quoted string");
// and the statement reader's and the line source's diagnostics, passed on unchanged.
#pragma once

#include <cstdint>

#include "interchange/block.hpp"
#include "interchange/diagnostic.hpp"
#include "unit/document_header.hpp"
#include "unit/unit_record.hpp"

namespace pavix::interchange {

// The body of `document {` (statements at depth 1); requires `source_locale`.
SyntaxResult<unit::DocumentHeader> decode_document_block(LineSource& source);

// The body of a `unit "<id>" {` block (statements at depth 1); requires `source`.
SyntaxResult<unit::UnitRecord> decode_unit_block(LineSource& source);

}  // namespace pavix::interchange
