// How a comment or processing instruction of a page is written back into it: as it stood,
// changed only so far that it cannot end early. The export writes the ones it meets outside a
// translation so, and the reader records so the ones a block's translation is to hold.
#pragma once

#include <string>
#include <string_view>

namespace pavix::html {

// "<!--" body "-->", every "--" of the body parted by a space, and a space after a final "-".
std::string comment_markup(std::string_view body);
// "<?" target " " data ">": an HTML parser ends an instruction at its first ">", so an
// XML-style one ("<?php echo 1 ?>") has its final "?" in its data and is written back as it
// stood. A ">" of either (none comes from the parser) is written as a reference.
std::string instruction_markup(std::string_view target, std::string_view data);

}  // namespace pavix::html
