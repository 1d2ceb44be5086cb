// A file an engine reads for binding code that may hold the interpreter lock: the open and
// every read let the lock go when the calling thread holds it, so a slow disk or a named pipe
// never holds up the interpreter's other threads; on a thread without the lock (a worker the
// binding started, or code inside run_released) they run as they are. Engines take the
// result as any other byte source.
#pragma once

#include <memory>
#include <string>

#include "pavix/io/byte_source.hpp"

namespace pavix::py {

// Opens `path` (a file-system path as bytes) for reading. A failure is pavix::OSError naming
// the path with the system's text for the error number, as the interpreter's open() words
// it; a directory fails at the open too (IsADirectoryError), not at the first read.
std::unique_ptr<io::ByteSource> open_lock_free(const std::string& path);

}  // namespace pavix::py
