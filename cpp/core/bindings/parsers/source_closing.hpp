// Closing the source of a pass: a source iterator is closed when it has close(), left alone
// otherwise.
#pragma once

#include <nanobind/nanobind.h>

namespace pavix::parsers::bindings {

// Calls `source.close()` when the source has a close attribute; its errors propagate
// (nanobind::python_error). The result of close() is not looked at.
void close_if_closable(nanobind::handle source);

}  // namespace pavix::parsers::bindings
