// HTML elements for inline codes: only a fixed set of inline elements is written, and
// attributes carried over from an HTML source are filtered so that no script can ride in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "types/inline_content.hpp"

namespace pavix::types {

std::string render_html(const InlineCode& code, UnsupportedPolicy policy);
// The element to write, or the empty text when no safe element exists.
std::string safe_html_name(const InlineCode& code);
std::string html_attributes(const std::vector<Attribute>& attributes);
// Whether an address starts with a scheme that runs script or inline HTML.
bool unsafe_url(std::string_view value);

}  // namespace pavix::types
