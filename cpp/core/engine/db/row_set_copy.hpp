// A load's row sets straight to the server, without interpreter objects: what a row set
// takes in the bulk copy (the batch byte budget), the refusal of values the server cannot
// store, the stored identity that de-duplicates and orders a batch, and the COPY text of
// the staging tables or of the stored tables.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "db/row_codec.hpp"

namespace pavix::db {

// One COPY text per table: units, tags, parts, comments.
using CopyTexts = std::array<std::string, 4>;

// The bytes the row set takes in the bulk copy: per row its column count plus each value's
// UTF-8 length (integers by their decimal text, flags 1, absent values 2, JSON by its compact
// text).
std::size_t row_set_bytes(const RowSet& rows);

// Throws the refusal, naming the unit, of the first value the server cannot store: U+0000 in
// a text or JSON value, an integer wider than its column.
void refuse_unstorable(const RowSet& rows);

// The row set's stored identity: the source as it stands, the target (absent apart from every
// text), both locales, the neighbouring sources, the message context, the plural form and its
// index and the source's inline codes; an untranslated unit also keys on its unit key, as the
// merge matches such units by it. Each text is prefixed by its length.
void identity_key(const RowSet& rows, std::string& key);

// The source's inline codes (type and original text) in tag order: the stored column that
// tells apart units of one source text with different codes.
void append_source_codes(std::string& key, const RowSet& rows);

// Whether a unit's translation can be carried over to any query, as the matcher reads a row
// stored as written (with the placeholder engine's defaults): none for a unit without one, for
// texts in token form (their codes decide) and for texts the engine refuses to read. Written
// after the unit row's JSON extensions.
std::optional<bool> target_maps_to_source(std::string_view source,
                                          std::optional<std::string_view> target);

// Appends the row set's lines for the staging tables (children keyed by the load id).
void append_staged_copy(CopyTexts& out, const RowSet& rows);

// Appends the row set's lines for the stored tables (the unit row without its load id and
// with its source's code identity, children keyed by the unit's id).
void append_stored_copy(CopyTexts& out, const RowSet& rows);

}  // namespace pavix::db
