// The value of one PO directive as regeneration reads it to form a unit key: the quoted
// strings of the directive line and of its continuation lines, decoded by the package's one
// PO literal codec (the one the PO reader uses) and joined in order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pavix::regen {

// `pieces` are the stripped texts after the keyword and of each continuation line. Each
// piece holds one or more double-quoted literals separated by white space; text after a
// literal that starts with "#" is ignored. Raises pavix::ValueError for a piece that holds
// no literal, an unterminated literal or an escape the codec rejects.
std::string po_field_value(const std::vector<std::string_view>& pieces);

}  // namespace pavix::regen
