// The signatures the interpreter's introspection reports for the classes of the module and
// their methods. A class takes a parameter list in Python syntax ("path, batch_size=256"); a
// method is replaced by a method descriptor whose documentation is only its text signature
// ("read_batch($self, batch_size=...)"), binding every call to the method's parameters and
// forwarding it to the binding's own method.
#pragma once

#include <nanobind/nanobind.h>

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>

#include "pavix/py/argument_binding.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/pyref.hpp"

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
inline constexpr std::size_t kMaxParameters = 8;

struct SignedMethod {
  PyObject* callable = nullptr;  // the binding's own method
  PyObject* name = nullptr;      // for the messages of a wrong call
  std::array<PyObject*, kMaxParameters> parameters{};
  Py_ssize_t count = 0;
  Py_ssize_t required = 0;
};

inline std::array<SignedMethod, kSignedMethodSlots> g_signed_methods{};
inline std::array<PyMethodDef, kSignedMethodSlots> g_signed_method_defs{};
inline std::size_t g_signed_method_count = 0;

// Binds the call to the method's parameters with the package's messages for a wrong call,
// then hands the given arguments to the binding's method: those up to the first one left
// out by position, the rest by keyword.
template <std::size_t I>
PyObject* forward_method(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                         PyObject* kwnames) {
  const SignedMethod& method = g_signed_methods[I];
  std::array<PyObject*, kMaxParameters> values{};
  auto name_at = [&](Py_ssize_t i) { return method.parameters[static_cast<std::size_t>(i)]; };
  if (!pavix::py::bind_call_arguments(method.name, method.count, method.count, name_at, args, nargs,
                                      kwnames, values.data()))
    return nullptr;
  for (Py_ssize_t i = 0; i < method.required; ++i) {
    if (!values[static_cast<std::size_t>(i)]) {
      pavix::py::raise_missing_argument(method.name, name_at(i));
      return nullptr;
    }
  }
  std::array<PyObject*, kMaxParameters + 1> stack{};
  stack[0] = self;
  Py_ssize_t positional = 0;
  while (positional < method.count && values[static_cast<std::size_t>(positional)]) {
    stack[static_cast<std::size_t>(positional) + 1] = values[static_cast<std::size_t>(positional)];
    ++positional;
  }
  pavix::py::Ref keywords;
  Py_ssize_t total = positional;
  for (Py_ssize_t i = positional; i < method.count; ++i) {
    PyObject* value = values[static_cast<std::size_t>(i)];
    if (!value) continue;
    if (!keywords) {
      keywords = pavix::py::Ref(PyList_New(0));
      if (!keywords) return nullptr;
    }
    if (PyList_Append(keywords.get(), name_at(i)) < 0) return nullptr;
    stack[static_cast<std::size_t>(++total)] = value;
  }
  pavix::py::Ref names;
  if (keywords) {
    names = pavix::py::Ref(PyList_AsTuple(keywords.get()));
    if (!names) return nullptr;
  }
  return PyObject_Vectorcall(method.callable, stack.data(),
                             static_cast<std::size_t>(positional) + 1, names.get());
}

using FastMethod = PyObject* (*)(PyObject*, PyObject* const*, Py_ssize_t, PyObject*);

template <std::size_t... I>
constexpr std::array<FastMethod, kSignedMethodSlots> make_forwarders(std::index_sequence<I...>) {
  return {&forward_method<I>...};
}

inline constexpr auto kMethodForwarders =
    make_forwarders(std::make_index_sequence<kSignedMethodSlots>{});

}  // namespace detail

// `doc` is "name($self, ...)\n--\n\n" and must outlive the process (a literal). `parameters`
// are the names the method takes after self, in order; the first `required` have no default.
// A call is bound to them here, so every wrong call gets the package's message; the binding's
// method receives only arguments the call gave, and checks their types itself.
inline void set_method_signature(nanobind::handle cls, const char* name, const char* doc,
                                 std::initializer_list<const char*> parameters = {},
                                 std::size_t required = 0) {
  const std::size_t slot = detail::g_signed_method_count++;
  if (slot >= detail::kSignedMethodSlots) throw_error(ErrorCode::signed_methods_too_many);
  if (parameters.size() > detail::kMaxParameters || required > parameters.size())
    throw_error(ErrorCode::signed_method_parameters_invalid);
  detail::SignedMethod& method = detail::g_signed_methods[slot];
  method.callable = nanobind::object(cls.attr(name)).release().ptr();
  method.name = PyUnicode_InternFromString(name);
  if (!method.name) pavix::py::throw_pending();
  for (const char* parameter : parameters) {
    PyObject* interned = PyUnicode_InternFromString(parameter);
    if (!interned) pavix::py::throw_pending();
    method.parameters[static_cast<std::size_t>(method.count++)] = interned;
  }
  method.required = static_cast<Py_ssize_t>(required);
  PyMethodDef& def = detail::g_signed_method_defs[slot];
  def.ml_name = name;
  def.ml_doc = doc;
  def.ml_flags = METH_FASTCALL | METH_KEYWORDS;
  def.ml_meth =
      reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(detail::kMethodForwarders[slot]));
  PyObject* descriptor = PyDescr_NewMethod(reinterpret_cast<PyTypeObject*>(cls.ptr()), &def);
  if (!descriptor) pavix::py::throw_pending();
  nanobind::object owned = nanobind::steal(descriptor);
  cls.attr(name) = owned;
}

}  // namespace pavix::nativeformat
