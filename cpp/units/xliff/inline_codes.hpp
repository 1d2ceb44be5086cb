// The inline content of one XLIFF `source` or `target` element as the shared inline-code
// triple (plain text, codes, parts; numbering rules in inline_codes/segment_codes.hpp), read
// from a parsed fragment tree. Containers (`g`, `mrk`, `pc`, `sub`, and other elements with
// content) give an opening and a closing code around their walked content; single codes
// (`x`, `bpt`, `ph`, `sc`, ..., and empty unknown elements) give one code whose original text
// is their whole text content. Never fails: every element ends up as text, a container or a
// single code.
#pragma once

#include <string>

#include "inline_codes/segment_codes.hpp"
#include "xml/fragment_tree.hpp"

namespace pavix::xliff {

using inline_codes::InlineCode;
using inline_codes::SegmentContent;
using inline_codes::SegmentPart;

// The full walk of `element`'s content (no code for the element itself). An element with
// text and no children gives one text part.
SegmentContent parse_inline(const xml::FragmentTree& tree, xml::FragmentTree::NodeIndex element);

// As parse_inline, except that an element without children gives its text alone, unstructured
// (no codes, no parts).
SegmentContent parse_inline_fast(const xml::FragmentTree& tree,
                                 xml::FragmentTree::NodeIndex element);

}  // namespace pavix::xliff
