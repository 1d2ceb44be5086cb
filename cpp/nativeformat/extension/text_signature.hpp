// The signature the interpreter's introspection reports for a class of the module, taken
// from a parameter list in Python syntax ("path, batch_size=256").
#pragma once

#include <nanobind/nanobind.h>

#include <string>

namespace pavix::nativeformat {

inline void set_class_signature(nanobind::handle cls, const char* parameters) {
  nanobind::object builtins = nanobind::module_::import_("builtins");
  nanobind::object inspect = nanobind::module_::import_("inspect");
  nanobind::object function = builtins.attr("eval")(std::string("lambda ") + parameters + ": None");
  cls.attr("__signature__") = inspect.attr("signature")(function);
}

}  // namespace pavix::nativeformat
