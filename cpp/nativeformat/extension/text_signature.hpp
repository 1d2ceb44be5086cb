// The signatures the interpreter's introspection reports for the classes of the module and
// their methods. A class takes a parameter list in Python syntax ("path, batch_size=256"); a
// method is replaced by a method descriptor whose documentation is only its text signature
// ("read_batch($self, batch_size=...)"), forwarding every call to the binding's own method.
#pragma once

#include <nanobind/nanobind.h>

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>

namespace pavix::nativeformat {

// Makes `cls.__signature__` that of `source`, computed when first read.
void set_lazy_signature(PyObject* cls, PyObject* source);

inline void set_class_signature(nanobind::handle cls, const char* parameters) {
  nanobind::object builtins = nanobind::module_::import_("builtins");
  nanobind::object function = builtins.attr("eval")(std::string("lambda ") + parameters + ": None");
  set_lazy_signature(cls.ptr(), function.ptr());
}

namespace detail {

// One slot per method that gets a text signature; kept for the life of the process like the
// classes themselves.
inline constexpr std::size_t kSignedMethodSlots = 12;
inline std::array<PyObject*, kSignedMethodSlots> g_signed_methods{};
inline std::array<PyMethodDef, kSignedMethodSlots> g_signed_method_defs{};
inline std::size_t g_signed_method_count = 0;

template <std::size_t I>
PyObject* forward_method(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                         PyObject* kwnames) {
  const Py_ssize_t total = nargs + (kwnames ? PyTuple_GET_SIZE(kwnames) : 0);
  PyObject* stack[16];
  if (total + 1 > 16) {
    PyErr_SetString(PyExc_TypeError, "too many arguments");
    return nullptr;
  }
  stack[0] = self;
  for (Py_ssize_t i = 0; i < total; ++i) stack[i + 1] = args[i];
  return PyObject_Vectorcall(g_signed_methods[I], stack, static_cast<std::size_t>(nargs) + 1,
                             kwnames);
}

using FastMethod = PyObject* (*)(PyObject*, PyObject* const*, Py_ssize_t, PyObject*);

template <std::size_t... I>
constexpr std::array<FastMethod, kSignedMethodSlots> make_forwarders(std::index_sequence<I...>) {
  return {&forward_method<I>...};
}

inline constexpr auto kMethodForwarders =
    make_forwarders(std::make_index_sequence<kSignedMethodSlots>{});

}  // namespace detail

// `doc` is "name($self, ...)\n--\n\n" and must outlive the process (a literal).
inline void set_method_signature(nanobind::handle cls, const char* name, const char* doc) {
  const std::size_t slot = detail::g_signed_method_count++;
  if (slot >= detail::kSignedMethodSlots) throw std::logic_error("too many signed methods");
  detail::g_signed_methods[slot] = nanobind::object(cls.attr(name)).release().ptr();
  PyMethodDef& def = detail::g_signed_method_defs[slot];
  def.ml_name = name;
  def.ml_doc = doc;
  def.ml_flags = METH_FASTCALL | METH_KEYWORDS;
  def.ml_meth =
      reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(detail::kMethodForwarders[slot]));
  PyObject* descriptor = PyDescr_NewMethod(reinterpret_cast<PyTypeObject*>(cls.ptr()), &def);
  if (!descriptor) throw nanobind::python_error();
  nanobind::object owned = nanobind::steal(descriptor);
  cls.attr(name) = owned;
}

}  // namespace pavix::nativeformat
