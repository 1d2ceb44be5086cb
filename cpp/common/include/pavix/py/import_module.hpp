// Importing a module of the package by name from binding code.
#pragma once

#include "pavix/py/pyref.hpp"

namespace pavix::py {

// The module `dotted` (a new reference, or null with an exception set), every package above
// it imported first, from the outermost in. The interpreter's own import takes the module's
// lock before it imports the packages above it; where such a package imports its own
// submodules at its top (`pavix.parsers` imports every reader), a thread loading the package
// would wait for that lock while this one waits for the package.
Ref import_module(const char* dotted);

}  // namespace pavix::py
