// The elements of SpreadsheetML as the worksheet and shared-strings passes look at them, over
// the shared pull reader.
#pragma once

#include <libxml/tree.h>

#include <string>
#include <string_view>

#include "regen/xml_pull_reader.hpp"

namespace pavix::regen::xlsx {

using regen::XmlPullReader;

// `node` is an element of the SpreadsheetML main namespace with local name `name`.
bool is_sheet_element(const xmlNode* node, std::string_view name);
// The concatenated texts of every `t` element at any depth below `node`.
std::string inline_text(const xmlNode* node);

}  // namespace pavix::regen::xlsx
