// The inline content of one XLIFF `source` or `target` element: its plain text, the codes
// (container pairs and single codes) and the parts that interleave them, read from a parsed
// fragment tree. Codes are numbered in document order ("c0", "c1", ...); a code's position
// counts code points of plain text before it; pair ids ("p0", "p1", ...) come from the codes'
// own id attributes and start again for every element parsed. Never fails: every element,
// known or not, ends up as text, a container or a single code.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "xml/fragment_tree.hpp"

namespace pavix::xliff {

// The code kinds, in the order of their values in `kTieTypeValues`.
enum class TieType {
  kCustomOpen,
  kCustomClose,
  kCustomStandalone,
  kBOpen,
  kBClose,
  kIOpen,
  kIClose,
  kEmOpen,
  kEmClose,
  kStrongOpen,
  kStrongClose,
};

inline constexpr const char* kTieTypeValues[] = {
    "custom.open", "custom.close", "custom.standalone", "b.open",      "b.close",     "i.open",
    "i.close",     "em.open",      "em.close",          "strong.open", "strong.close"};

struct InlineCode {
  std::string id;  // "c" + order
  TieType type = TieType::kCustomStandalone;
  // Qualified name and value, in document order; a later attribute of the same qualified
  // name has replaced the earlier one's value in place.
  std::vector<std::pair<std::string, std::string>> attributes;
  std::string attribute_data;  // namespace text of the prefixes used, or empty
  std::size_t position = 0;    // code points of plain text before the code
  std::size_t order = 0;
  std::optional<std::string> pair_id;
  std::string original_name;  // "prefix:local" or "local"
  std::optional<std::string> original_text;
};

struct InlinePart {
  bool is_code = false;
  std::string text;      // a text run (is_code false)
  std::size_t code = 0;  // index into InlineContent::codes (is_code true)
};

struct InlineContent {
  std::string text;
  std::vector<InlineCode> codes;
  std::vector<InlinePart> parts;
  bool has_codes() const { return !codes.empty(); }
};

// The full walk of `element`'s content (no code for the element itself). An element with
// text and no children gives one text part.
InlineContent parse_inline(const xml::FragmentTree& tree, xml::FragmentTree::NodeIndex element);

// As parse_inline, except that an element without children gives its text alone, with no
// codes and no parts.
InlineContent parse_inline_fast(const xml::FragmentTree& tree,
                                xml::FragmentTree::NodeIndex element);

// The namespace text of an element: empty when neither its name nor one of its attributes
// uses a prefix; else "pavix:xml-namespaces" and one "prefix=namespace" line per prefix used,
// in the order of the declarations in scope.
std::string namespace_data(const xml::FragmentTree& tree, xml::FragmentTree::NodeIndex element);

}  // namespace pavix::xliff
