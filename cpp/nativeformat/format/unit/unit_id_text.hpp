// The text marker that carries a unit id through PO comments and TMX or XLIFF notes when the
// entry's own fields cannot express it: "pavix-unit-id-v1:" and the lower-case hexadecimal of
// the id's UTF-8 bytes. It holds only ASCII letters, digits, '-' and ':', so it survives any
// text channel, and decoding gives the id back byte for byte.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pavix::unit {

inline constexpr std::string_view kUnitIdMarkerPrefix = "pavix-unit-id-v1:";

// The marker of `id` (any text, also empty). Never fails.
std::string encode_unit_id(std::string_view id);

// The id a marker holds, or nothing when `text` is no valid marker: a wrong prefix (case
// matters), no digits or an odd number of them, a character that is no hexadecimal digit
// (either case is read), bytes that are not UTF-8, or a character XML 1.0 does not allow.
// Such a text is an ordinary comment to the caller.
std::optional<std::string> decode_unit_id(std::string_view text);

}  // namespace pavix::unit
