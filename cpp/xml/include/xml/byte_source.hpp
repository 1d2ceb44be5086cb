// Where the tokenizer's bytes come from: a file read sequentially, or a block of memory
// (fragments, tests, fuzzing). The sources are the shared ones every reader uses.
#pragma once

#include "pavix/io/byte_source.hpp"

namespace pavix::xml {

using io::ByteSource;
using io::memory_source;
using io::open_file_source;
using io::os_error_text;

}  // namespace pavix::xml
