// The exceptions of the TMX, XLIFF and PO paths: an I/O error is a plain OSError (never a
// subclass) whose single argument is the error's text; data and XML errors are ValueError
// with their message (XML errors read "invalid XML: " and the parser's description); every
// other engine error goes through the extension's common translation.
#pragma once

#include <exception>
#include <string>

namespace pavix::nativeformat {

// Raises the exception of `error` (an engine exception) as a Python exception; never returns.
[[noreturn]] void raise_interchange_error(std::exception_ptr error);

// The same; a ValueError about the file's content gets a note "<path>: <where>" (`where` as
// the record reader gives it: "at byte N, in translation unit 'id'"), its message unchanged.
[[noreturn]] void raise_interchange_error(std::exception_ptr error, const std::string& path,
                                          const std::string& where);

}  // namespace pavix::nativeformat
