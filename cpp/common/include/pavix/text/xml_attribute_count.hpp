// The largest number of attributes (namespace declarations included) on one element of an
// XML document, found by a byte scan before the document is parsed. The installed libxml2
// compares every attribute of an element with every earlier one, so one element with N
// attributes costs N^2 / 2 comparisons; a reader that bounds N with this scan keeps parsing
// linear in the document's size.
#pragma once

#include <cstddef>
#include <string_view>

namespace pavix::text {

// True when no start tag of `xml` has more than `limit` attributes. Comments, processing
// instructions, CDATA sections and the document type declaration (quoted strings and the
// internal subset included) are passed over; the scan stops at the first markup it cannot
// follow and leaves that to the parser, which refuses it.
bool xml_attributes_within(std::string_view xml, std::size_t limit);

}  // namespace pavix::text
