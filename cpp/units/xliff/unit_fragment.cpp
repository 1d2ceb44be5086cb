/*
 * Takes markup text to a ParsedUnit: the text becomes a fragment tree, the version picks both the
 * element name and the reader, and the tree is dropped once the unit is read. A separate walk
 * resolves a list of child positions in a tree the caller already holds.
 */
#include "xliff/unit_fragment.hpp"

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"

namespace pavix::xliff {

using xml::FragmentTree;

FragmentTree::NodeIndex find_unit_element(const FragmentTree& tree, std::string_view expected) {
  const FragmentTree::NodeIndex root = tree.root();
  if (tree.local_name(root) == expected) return root;
  const FragmentTree::NodeIndex child = tree.find_child(root, expected);
  if (child == FragmentTree::kNoNode) {
    throw_error(ErrorCode::unit_fragment_invalid, "XLIFF");
  }
  return child;
}

FragmentTree::NodeIndex follow_child_path(const FragmentTree& tree,
                                          const std::vector<std::uint32_t>& path) {
  FragmentTree::NodeIndex node = tree.root();
  for (const std::uint32_t position : path) {
    node = tree.first_child(node);
    // Path {1, 0} means the root's second child, then its first; an empty path yields the root.
    for (std::uint32_t i = 0; i < position && node != FragmentTree::kNoNode; ++i) {
      node = tree.next_sibling(node);
    }
    // Tested at every step, because first_child indexes the node array with whatever it is given.
    if (node == FragmentTree::kNoNode) throw_error(ErrorCode::element_path_outside_markup);
  }
  return node;
}

ParsedUnit parse_unit_fragment(std::string_view xml, std::string_view version,
                               const FileContext& context, const PluralGroupHint& hint) {
  const FragmentTree tree = FragmentTree::parse(xml);
  if (is_version_1(version)) {
    return parse_trans_unit(tree, find_unit_element(tree, "trans-unit"), context, hint);
  }
  return parse_v2_segment(tree, find_unit_element(tree, "segment"), context, version);
}

}  // namespace pavix::xliff
