// Finds every placeholder of a text in one left-to-right pass. Pure and re-entrant: safe to
// call from many threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "placeholder/error.hpp"
#include "placeholder/occurrence.hpp"
#include "placeholder/options.hpp"

namespace pavix::placeholder {

// How the directives of a date format (date_directives.hpp) are read: as printf reads them
// ("%I%d" one "%d", "%Y" no placeholder), as matching, reform and detect_placeholders read
// every text, so that two date formats match only where their texts do; or each as a
// placeholder of its own, as projection protects and pairs them.
enum class DateDirectives : std::uint8_t { as_printf, each_a_placeholder };

// `text` must be valid UTF-8. Occurrences come in increasing start order and never overlap.
// Throws PlaceholderError when the text, one placeholder, the nesting or the number of
// placeholders breaks a limit of `options`.
std::vector<PlaceholderOccurrence> detect_placeholders_in_text(
    std::string_view text, const PlaceholderOptions& options,
    DateDirectives dates = DateDirectives::as_printf);

// The same occurrences into `found`, which is emptied first and keeps its capacity: a caller
// that detects in many short texts one after another can keep one vector and allocate once.
// After an exception `found` holds whatever was found before it.
void detect_placeholders_into(std::string_view text, const PlaceholderOptions& options,
                              std::vector<PlaceholderOccurrence>& found,
                              DateDirectives dates = DateDirectives::as_printf);

// What the text's reader opening a projection token would look like: a text holding it needs
// tokens of another prefix (projection_format.hpp, choose_token_prefix).
inline constexpr std::string_view kTokenOpening = "{PAVIX_P";

// A scan that starts where the text's reader saw its first byte that can begin a placeholder
// (`first_start`, the text's size when it saw none, see unit::OpenerMark) instead of looking
// for it, and tells as well whether the text holds kTokenOpening, found from the scan's own
// stops: every "{" is one.
struct ScannedText {
  std::vector<PlaceholderOccurrence> found;
  bool token_like = false;
};
void scan_placeholders_from(std::string_view text, std::size_t first_start,
                            const PlaceholderOptions& options, ScannedText& out,
                            DateDirectives dates = DateDirectives::as_printf);

}  // namespace pavix::placeholder
