#include "db/match_text.hpp"

#include "matching/match_text.hpp"
#include "placeholder/options.hpp"

namespace pavix::db {
// The document matcher's rule: stored keys, query keys and a document's own match texts
// must agree code point for code point.
std::string normalize_canonical_text(std::string_view text) {
  return matching::normalize_canonical_text(text);
}

placeholder::CanonicalText canonical_match_text(std::string_view source) {
  static const placeholder::PlaceholderOptions defaults{};
  placeholder::CanonicalText canonical =
      placeholder::canonicalize_text_placeholders(source, defaults);
  canonical.text = normalize_canonical_text(canonical.text);
  return canonical;
}

}  // namespace pavix::db
