// The options every placeholder-engine operation receives, built once per interpreter call
// and then read-only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "placeholder/catalogue.hpp"
#include "placeholder/error.hpp"
#include "placeholder/limits.hpp"

namespace pavix::placeholder {

struct PlaceholderOptions {
  // Enabled syntaxes in trial order, no duplicates.
  std::vector<PlaceholderSyntax> syntaxes;
  // Switched off by a negative gettext flag; never tried, even when also enabled.
  std::vector<PlaceholderSyntax> disabled_syntaxes;
  std::uint64_t max_input_bytes = kMaxInputBytes;
  std::uint64_t max_occurrences = kMaxOccurrences;
  std::uint64_t max_placeholder_bytes = kMaxPlaceholderBytes;
  std::uint64_t max_nesting = kMaxNesting;
  // True only when the caller asked for it and no syntax came out enabled.
  bool auto_detect = true;
};

// Builds the syntax lists from the caller's syntax names (the first unknown name throws
// UnknownSyntax) followed by the caller's gettext flag strings, and settles `auto_detect`.
// The limits keep their defaults; the caller sets the ones it was given.
PlaceholderOptions build_placeholder_options(const std::vector<std::string>& syntax_names,
                                             const std::vector<std::string>& gettext_flags,
                                             bool auto_detect);

}  // namespace pavix::placeholder
