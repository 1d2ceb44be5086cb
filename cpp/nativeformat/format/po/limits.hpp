// Bounds on what one PO catalogue may make the reader hold or do. PO files come from
// translators, vendors and downloads, so every size here is one an attacker could choose.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pavix/po/limits.hpp"

namespace pavix::po {

// Largest content of one physical line (after its line end and a leading byte-order mark are
// removed). Keeps one line buffer bounded; real catalogues never wrap anywhere near it.
inline constexpr std::size_t kLineContentLimit = 1048576;

// Largest raw input (content, line ends, byte-order mark) of one entry, blank lines not
// counted. Bounds the memory of one entry, whose lines are joined into a few texts.
inline constexpr std::uint64_t kEntryRawInputLimit = 16777216;

// Size of the read buffer over the file: lines are taken straight from it.
inline constexpr std::size_t kReadBufferBytes = 65536;

// Most distinct msgstr[n] indexes of one entry (kMaxPluralForms), most non-blank lines of one
// entry (kMaxEntryLines) and most items of each of its lists (kMaxRepeatedFields): shared with
// the core extension's PO extractor (pavix/po/limits.hpp), so both refuse the same files.

// Most parts (numbers, n and operators) of a Plural-Forms expression read: gettext's plural
// rules take no more, and each part is a level of recursion in reading and evaluating it.
inline constexpr std::size_t kMaxPluralExpressionNodes = 512;

// Most levels one Plural-Forms expression nests ("?:", "!" and parentheses, each inside
// another): each level is a few frames of the reader's recursion, so a crafted header must
// not choose their number. gettext's own rules nest a few levels.
inline constexpr std::size_t kMaxPluralExpressionDepth = 256;

// The most units a reader reserves room for at once: the largest batch a reader asks for; a
// caller asking for more gets an array that grows.
inline constexpr std::size_t kMaxReserveUnits = 16384;

}  // namespace pavix::po
