// Writing bytes into a descriptor the caller owns: the one loop the buffered outputs share.
#pragma once

#include <string_view>

namespace pavix::io {

// Writes all of `bytes`, repeating interrupted and partial writes. Throws pavix::OSError with
// the system's description, after "cannot write the <what>: " when `what` is not empty.
void write_all(int descriptor, std::string_view bytes, std::string_view what = {});

}  // namespace pavix::io
