// Undoing a projection: resolving tokens back into the placeholders they stand for, or
// keeping them as literal text and dropping the codes behind them.
#pragma once

#include <string>

#include "placeholder/error.hpp"
#include "unit/unit_record.hpp"

namespace pavix::placeholder {

// A plain text with its inline codes; an empty parts list means no inline codes.
struct TaggedText {
  std::string text;
  unit::SegmentParts parts;
  unit::TagMap tag_map;
};

// How the tokens of a text are numbered: a source's run 1, 2, 3 in text order; a target's
// are its source's tokens (see SourceNumbering), in any order and with gaps, each once.
enum class TokenOrder { text, any };

// Appends a text part, merging it into a trailing text part; empty text adds nothing.
void append_text_part(unit::SegmentParts& parts, std::string_view text);

// Checks that parts, tag map and text agree, turns runtime tokens back into their original
// text and strips placeholder attributes from the codes that stay.
TaggedText unproject_tagged_text(const TaggedText& input, TokenOrder order = TokenOrder::text);

// unproject_tagged_text when the map carries placeholder attributes, else a copy.
TaggedText resolve_tagged_text(const TaggedText& input, TokenOrder order = TokenOrder::text);

// Keeps every token as literal text and removes the projected codes behind them.
TaggedText literalize_tagged_text(const TaggedText& input, TokenOrder order = TokenOrder::text);

// The same for an input the caller gives up: its text and the codes that stay are moved into
// the result, not copied.
TaggedText resolve_tagged_text(TaggedText&& input, TokenOrder order = TokenOrder::text);
TaggedText literalize_tagged_text(TaggedText&& input, TokenOrder order = TokenOrder::text);

}  // namespace pavix::placeholder
