// Where the PO reader's bytes come from: an open file, or memory (tests and fuzzing). The
// sources are the shared ones every reader uses.
#pragma once

#include "pavix/io/byte_source.hpp"

namespace pavix::po {

using io::ByteSource;
using io::FileByteSource;
using io::MemoryByteSource;
using io::os_error_text;

}  // namespace pavix::po
