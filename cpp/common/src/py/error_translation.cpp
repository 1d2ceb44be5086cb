#include "pavix/py/error_translation.hpp"

#include "pavix/py/pyref.hpp"

namespace pavix::py {
namespace {

// The message text; a quoted part goes through repr() of the str it holds.
Ref message_of(const Error& error) {
  if (!error.quoted) return Ref(PyUnicode_FromString(error.what()));
  const QuotedMessage& parts = *error.quoted;
  Ref value(PyUnicode_DecodeUTF8(parts.value.data(), static_cast<Py_ssize_t>(parts.value.size()),
                                 "surrogatepass"));
  if (!value) return Ref();
  Ref shown(PyObject_Repr(value.get()));
  if (!shown) return Ref();
  return Ref(
      PyUnicode_FromFormat("%s%U%s", parts.before.c_str(), shown.get(), parts.after.c_str()));
}

// The interpreter class of a named error: the attribute `name` of the module `module`.
Ref named_class(const NamedError& error) {
  Ref module(PyImport_ImportModule(error.module.c_str()));
  if (!module) return Ref();
  return Ref(PyObject_GetAttrString(module.get(), error.name.c_str()));
}

}  // namespace

void set_python_error(const Error& error) {
  Ref cls;
  if (auto* named = dynamic_cast<const NamedError*>(&error)) {
    cls = named_class(*named);
    if (!cls) return;  // the import error stands in for the lost one
  } else if (dynamic_cast<const ValueError*>(&error)) {
    cls = Ref::borrow(PyExc_ValueError);
  } else if (dynamic_cast<const TypeError*>(&error)) {
    cls = Ref::borrow(PyExc_TypeError);
  } else if (dynamic_cast<const OverflowError*>(&error)) {
    cls = Ref::borrow(PyExc_OverflowError);
  } else if (dynamic_cast<const OSError*>(&error)) {
    cls = Ref::borrow(PyExc_OSError);
  } else {
    cls = Ref::borrow(PyExc_RuntimeError);
  }
  Ref message = message_of(error);
  if (!message) return;
  if (auto* os = dynamic_cast<const OSError*>(&error)) {
    // OSError(errno, message[, filename]) sets .errno, .strerror and .filename like the
    // interpreter's own errors, and picks the subclass of the errno (FileNotFoundError, ...).
    Ref args;
    if (os->filename.empty()) {
      args = Ref(Py_BuildValue("(iO)", os->errno_value, message.get()));
    } else {
      Ref name(PyUnicode_DecodeFSDefaultAndSize(os->filename.data(),
                                                static_cast<Py_ssize_t>(os->filename.size())));
      if (!name) return;
      args = Ref(Py_BuildValue("(iOO)", os->errno_value, message.get(), name.get()));
    }
    if (args) PyErr_SetObject(cls.get(), args.get());
    return;
  }
  PyErr_SetObject(cls.get(), message.get());
}

}  // namespace pavix::py
