/*
 * Flattens the element tree of one segment into plain text, codes and parts by a depth-first walk
 * in document order. One SegmentBuilder and one PairIds are shared by the whole recursion, so code
 * order, text positions and pair numbers run on through nested containers. For "a<ph>x</ph>b" the
 * text is "ab", and the code c0 sits at position 1 with "x" as its original text.
 */
#include "tmx/segment.hpp"

#include <optional>
#include <string>

#include "pavix/text/unicode_case.hpp"

namespace pavix::tmx {
namespace {

using inline_codes::InlineCode;
using inline_codes::PairIds;
using inline_codes::SegmentBuilder;
using xml::FragmentTree;
using Node = FragmentTree::NodeIndex;

// The `i` attribute when present and not empty, else `id` (possibly absent or empty).
std::optional<std::string_view> pair_key(const FragmentTree& tree, Node element) {
  const auto i = tree.attribute(element, "i");
  if (i && !i->empty()) return i;
  return tree.attribute(element, "id");
}

void fill_code(const FragmentTree& tree, Node element, InlineCode& code,
               std::optional<std::string> pair_id) {
  code.attributes = inline_codes::expanded_attributes(tree, element);
  code.attribute_data = inline_codes::namespace_data(tree, element);
  code.pair_id = std::move(pair_id);
  code.original_name = std::string(tree.name(element));
}

void append_content(const FragmentTree& tree, Node element, SegmentBuilder& builder,
                    PairIds& pairs) {
  builder.append_text(tree.text(element));
  for (Node child = tree.first_child(element); child != FragmentTree::kNoNode;
       child = tree.next_sibling(child)) {
    const std::string_view name = tree.local_name(child);
    if (name == "hi" || name == "sub") {
      const auto key = pair_key(tree, child);
      // Taken once, before the recursion, so that the open and close codes share it and pairs
      // nested inside are numbered after it.
      const std::string pair_id = key ? pairs.normalize(*key) : pairs.generate();
      // The code is filled before the recursion adds others, because growing the vector of codes
      // can invalidate the reference add_code returned.
      fill_code(tree, child, builder.add_code(inline_codes::kCustomOpen), pair_id);
      append_content(tree, child, builder, pairs);
      fill_code(tree, child, builder.add_code(inline_codes::kCustomClose), pair_id);
    } else {
      const std::string_view type = code_type(tree, child, name);
      const auto key = pair_key(tree, child);
      InlineCode& code = builder.add_code(type);
      // Opaque codes with the same key get the same pair id, which links a bpt to its ept. Without
      // a key they stay unpaired, unlike containers, which get a generated id.
      fill_code(tree, child, code,
                key ? std::optional<std::string>(pairs.normalize(*key)) : std::nullopt);
      std::string inner = tree.inner_text(child);
      if (!inner.empty()) code.original_text = std::move(inner);
    }
    // The tail is the text after the child's end tag. It belongs to the parent, so it is added
    // after the child's codes.
    builder.append_text(tree.tail(child));
  }
}

}  // namespace

std::string_view code_type(const FragmentTree& tree, Node element, std::string_view local_name) {
  if (local_name == "it") {
    const std::string pos = text::lower_text(tree.attribute(element, "pos").value_or(""));
    if (pos == "begin") return inline_codes::kCustomOpen;
    // An "it" with any other pos value, or none, falls through to standalone.
    if (pos == "end") return inline_codes::kCustomClose;
  }
  if (local_name == "bpt") return inline_codes::kCustomOpen;
  if (local_name == "ept") return inline_codes::kCustomClose;
  return inline_codes::kCustomStandalone;
}

inline_codes::SegmentContent parse_segment(const FragmentTree& tree, Node seg, bool fast) {
  if (fast && !tree.has_children(seg)) {
    inline_codes::SegmentContent content;
    content.text = std::string(tree.text(seg));
    return content;
  }
  SegmentBuilder builder;
  PairIds pairs;
  append_content(tree, seg, builder, pairs);
  return builder.finish();
}

}  // namespace pavix::tmx
