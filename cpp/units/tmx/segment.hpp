// The inline codes of one TMX segment (`seg`): `bpt`, `ept`, `it`, `ph`, `ut`, `x` and any
// unknown element are opaque codes whose content is not segment text; `hi` and `sub` are
// containers whose content is, framed by an open and a close code.
#pragma once

#include <string_view>

#include "inline_codes/segment_codes.hpp"
#include "xml/fragment_tree.hpp"

namespace pavix::tmx {

// The TieType value of an inline element by local name: `it` by its `pos` attribute (begin,
// end in any case), the table for the others, custom.standalone for unknown names.
std::string_view code_type(const xml::FragmentTree& tree, xml::FragmentTree::NodeIndex element,
                           std::string_view local_name);

// The triple of `seg`. With `fast`, a segment without child elements gives its text alone
// (`structured` false). An opaque code keeps all character data inside it (nested elements'
// text included) as its original text, so the native code survives a round trip whole.
inline_codes::SegmentContent parse_segment(const xml::FragmentTree& tree,
                                           xml::FragmentTree::NodeIndex seg, bool fast);

}  // namespace pavix::tmx
