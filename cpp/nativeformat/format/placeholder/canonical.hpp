// Canonical placeholder text and signature: the translation memory's match form of a text,
// in which placeholders differing only in their written form compare equal.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "placeholder/detect.hpp"

namespace pavix::placeholder {

struct CanonicalText {
  std::string text;
  std::string signature;
};

// One slot per occurrence: equal (family, key) pairs share a slot, numbered by first use.
std::vector<std::uint64_t> number_placeholder_slots(
    std::span<const PlaceholderOccurrence> occurrences);

// Replaces each occurrence by a marker (U+001F delimited) and lists them in a "v1|" signature.
CanonicalText build_canonical_text(std::string_view text,
                                   std::span<const PlaceholderOccurrence> occurrences);

// Detects the placeholders of `text` and builds its canonical text and signature; throws
// detection's PlaceholderError.
CanonicalText canonicalize_text_placeholders(std::string_view text,
                                             const PlaceholderOptions& options);

}  // namespace pavix::placeholder
