// One entry of a PO catalogue as the tokenizer hands it out: texts decoded, nothing judged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pavix::po_extraction {

// A msgstr[n] translation. Indexes have no upper bound: `index` holds the number as ASCII
// digits without leading zeros ("0" for zero).
struct PluralTranslation {
  std::string index;
  std::string text;
  bool operator==(const PluralTranslation&) const = default;
};

// A reference of a "#:" line: the path and the line number as written (empty when none).
struct Occurrence {
  std::string path;
  std::string line;
  bool operator==(const Occurrence&) const = default;
};

struct PoEntry {
  bool obsolete = false;               // some line began with "#~"
  std::optional<std::string> msgctxt;  // none without a msgctxt line; empty and absent differ
  std::string msgid;
  std::string msgid_plural;
  std::string msgstr;
  std::vector<PluralTranslation> msgstr_plural;  // in the order each index first appeared
  std::vector<std::string> flags;                // every "#," piece, "fuzzy" included
  std::vector<std::string> comment_lines;        // "#." lines
  std::vector<std::string> tcomment_lines;       // "#" lines of no other kind
  std::vector<Occurrence> occurrences;           // "#:" tokens
  std::vector<std::string> previous;             // "#|" and "#~|" lines, not decoded
  std::uint64_t first_line = 0;                  // physical line of the first non-blank line

  bool is_fuzzy() const;
  bool operator==(const PoEntry&) const = default;
};

// Whether plural index `a` is below `b` (both ASCII digits without leading zeros).
inline bool index_less(const std::string& a, const std::string& b) {
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

}  // namespace pavix::po_extraction
