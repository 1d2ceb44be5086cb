/*
 * Imports a dotted module from the outermost package inwards ("a", "a.b", "a.b.c"), stopping with
 * a null Ref at the first failure.
 */
#include "pavix/py/import_module.hpp"

#include <string>
#include <string_view>

namespace pavix::py {

Ref import_module(const char* dotted) {
  const std::string_view name(dotted);
  for (size_t dot = name.find('.'); dot != std::string_view::npos; dot = name.find('.', dot + 1)) {
    const std::string package(name.substr(0, dot));
    if (!Ref(PyImport_ImportModule(package.c_str()))) return Ref();
  }
  return Ref(PyImport_ImportModule(dotted));
}

}  // namespace pavix::py
