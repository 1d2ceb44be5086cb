// The TMX `header` element: producing tool, creation date, languages and the header's
// properties and notes as document extensions.
#pragma once

#include <string>

#include "tmx/properties.hpp"
#include "xml/fragment_tree.hpp"

namespace pavix::tmx {

struct HeaderValues {
  std::string origin;     // "tool version", "unknown_origin" without a tool
  std::string timestamp;  // creationdate as written
  std::string srclang;    // empty for none and for "*all*"
  std::string tgtlang;
  OrderedTexts extensions;  // input_format, admin_locale, ..., property.<key>
};

HeaderValues read_header(const xml::FragmentTree& tree, xml::FragmentTree::NodeIndex header);

}  // namespace pavix::tmx
