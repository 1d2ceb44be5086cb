/*
 * Opens a shared library with dlopen and finds its functions by name with dlsym; either failure
 * throws deferred_library_unavailable with the soname and the loader's own text.
 */
#include "pavix/common/deferred_library.hpp"

#include <dlfcn.h>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"

namespace pavix {
namespace {

const char* last_error() {
  const char* text = dlerror();
  // dlerror() returns null when no error is pending.
  return text ? text : "";
}

}  // namespace

DeferredLibrary::DeferredLibrary(const char* soname)
    : soname_(soname), handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {
  if (!handle_) throw_error(ErrorCode::deferred_library_unavailable, soname_, last_error());
}

void* DeferredLibrary::address(const char* name) const {
  // Clears any older error, so last_error() below describes this lookup.
  dlerror();
  void* found = dlsym(handle_, name);
  if (!found) throw_error(ErrorCode::deferred_library_unavailable, soname_, last_error());
  return found;
}

}  // namespace pavix
