// The unit element of an XLIFF fragment: the markup the record reader hands out for a complex
// unit (the unit wrapped in one element of the reader's own), or markup serialised from an
// element tree, parsed once into a fragment tree and read into a ParsedUnit.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "xliff/unit_parse.hpp"
#include "xml/fragment_tree.hpp"

namespace pavix::xliff {

// The fragment's root when its local name is `expected`, else the first direct child of the
// root with that local name. Throws ValueError "Native XLIFF parser returned an invalid unit
// fragment" when neither exists.
xml::FragmentTree::NodeIndex find_unit_element(const xml::FragmentTree& tree,
                                               std::string_view expected);

// The element reached from the root by taking, at each step, the element child at that
// position (0-based). Throws ValueError when a step leads nowhere.
xml::FragmentTree::NodeIndex follow_child_path(const xml::FragmentTree& tree,
                                               const std::vector<std::uint32_t>& path);

// A version beginning with "1" reads `trans-unit`s, any other `segment`s.
inline bool is_version_1(std::string_view version) {
  return !version.empty() && version.front() == '1';
}

// Parses `xml` (throws the fragment tree's errors unchanged) and reads its unit element.
ParsedUnit parse_unit_fragment(std::string_view xml, std::string_view version,
                               const FileContext& context, const PluralGroupHint& hint);

}  // namespace pavix::xliff
