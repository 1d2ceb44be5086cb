// The record classes of pavix.placeholders that core binding code makes, as the table beside
// this header builds them (the classes are reached in C++, not through the module).
#pragma once

#include "pavix/py/record.hpp"

namespace pavix::placeholder::bindings {

extern const record::RegisteredClass kCanonicalPlaceholderText;

}  // namespace pavix::placeholder::bindings
