// Exceptions of the interchange reader's errors. A diagnostic raises its one-line text
// "<code> at line <l>, column <c>: <message>": OSError (no errno, no file name) for PVX001,
// ValueError for every other code. A failure to open the file raises the OSError subclass of
// its kind with the path as file name.
#pragma once

#include "interchange/file_reader.hpp"

namespace pavix::nativeformat {

// Throws the error the interpreter raises for it (pavix/common/errors.hpp); consumes the error.
[[noreturn]] void reader_error_to_pyerr(interchange::ReaderError error);

}  // namespace pavix::nativeformat
