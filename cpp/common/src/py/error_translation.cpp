#include "pavix/py/error_translation.hpp"

#include <string>
#include <string_view>

#include "pavix/py/import_module.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/text.hpp"

namespace pavix::py {
namespace {

// The attribute marking an argument's refusal; the Python shell's rows mark theirs the same
// way (pavix._reporting.table).
constexpr const char* kArgumentMark = "_pavix_refuses_argument";

Ref decoded(const std::string& text) {
  return Ref(new_str_keeping_surrogates(text));
}

// The text of a part, a quoted one through repr() of the str it holds.
Ref part_text(const std::string& text, bool quoted) {
  Ref value = decoded(text);
  if (!value || !quoted) return value;
  return Ref(PyObject_Repr(value.get()));
}

// The message text.
Ref message_of(const Error& error) {
  if (!error.parts.empty()) {
    Ref joined(PyUnicode_New(0, 0));
    for (const MessagePart& part : error.parts) {
      Ref piece = part_text(part.text, part.quoted);
      if (!joined || !piece) return Ref();
      joined = Ref(PyUnicode_Concat(joined.get(), piece.get()));
    }
    return joined;
  }
  if (!error.quoted) return Ref(PyUnicode_FromString(error.what()));
  const QuotedMessage& parts = *error.quoted;
  Ref shown = part_text(parts.value, true);
  if (!shown) return Ref();
  return Ref(
      PyUnicode_FromFormat("%s%U%s", parts.before.c_str(), shown.get(), parts.after.c_str()));
}

// A class of the interpreter's builtins, or the attribute `name` of the module `module`.
Ref class_named(const std::string& module, const std::string& name) {
  if (module == "builtins") {
    PyObject* found = PyDict_GetItemString(PyEval_GetBuiltins(), name.c_str());
    if (found) return Ref::borrow(found);
  }
  Ref owner(import_module(module.c_str()));
  if (!owner) return Ref();
  return Ref(PyObject_GetAttrString(owner.get(), name.c_str()));
}

Ref filename_of(const std::string& path) {
  return Ref(PyUnicode_DecodeFSDefaultAndSize(path.data(), static_cast<Py_ssize_t>(path.size())));
}

// The dotted class ("module.Class") the row of `error` names, or nothing for a builtin one
// and an error made without a row.
std::string_view row_family_class(const Error& error) {
  if (!error.code) return {};
  const std::string_view raised_as = error_entry(*error.code).raised_as;
  return raised_as.find('.') == std::string_view::npos ? std::string_view() : raised_as;
}

bool names_file(const OSError& error) {
  return error.names_file || !error.filename.empty();
}

// OSError(errno, message[, filename]) sets .errno, .strerror and .filename like the
// interpreter's own errors, and picks the subclass of the errno (FileNotFoundError, ...).
void set_os_error(const OSError& error, Ref message) {
  Ref cls = error.class_name.empty() ? Ref::borrow(PyExc_OSError)
                                     : class_named("builtins", error.class_name);
  if (!cls) return;
  if (error.form == OSError::Form::plain) {
    Ref raised(PyObject_CallOneArg(cls.get(), message.get()));
    if (!raised) return;
    if (error.errno_value != 0) {
      Ref number(PyLong_FromLong(error.errno_value));
      Ref name = names_file(error) ? filename_of(error.filename) : Ref::borrow(Py_None);
      if (!number || !name || PyObject_SetAttrString(raised.get(), "errno", number.get()) != 0 ||
          PyObject_SetAttrString(raised.get(), "strerror", message.get()) != 0 ||
          PyObject_SetAttrString(raised.get(), "filename", name.get()) != 0) {
        return;
      }
    }
    PyErr_SetObject(cls.get(), raised.get());
    return;
  }
  Ref args;
  if (!names_file(error)) {
    args = Ref(Py_BuildValue("(iO)", error.errno_value, message.get()));
  } else {
    Ref name = filename_of(error.filename);
    if (!name) return;
    args = Ref(Py_BuildValue("(iOO)", error.errno_value, message.get(), name.get()));
  }
  if (args) PyErr_SetObject(cls.get(), args.get());
}

// The exception of a row that refuses an argument is marked so, and a reader that meets it
// names no file (pavix._reporting.input_naming).
void set_argument_refusal(PyObject* cls, PyObject* message) {
  Ref raised(PyObject_CallOneArg(cls, message));
  if (!raised || PyObject_SetAttrString(raised.get(), kArgumentMark, Py_True) != 0) return;
  PyErr_SetObject(cls, raised.get());
}

void set_json_decode_error(const JsonDecodeError& error, Ref message) {
  Ref cls = class_named("json", "JSONDecodeError");
  Ref document = decoded(error.document);
  if (!cls || !document) return;
  Ref raised(PyObject_CallFunction(cls.get(), "OOn", message.get(), document.get(),
                                   static_cast<Py_ssize_t>(error.position)));
  if (raised) PyErr_SetObject(cls.get(), raised.get());
}

}  // namespace

void set_python_error(const Error& error) {
  Ref message = message_of(error);
  if (!message) return;
  if (auto* os = dynamic_cast<const OSError*>(&error)) return set_os_error(*os, message);
  if (auto* json = dynamic_cast<const JsonDecodeError*>(&error)) {
    return set_json_decode_error(*json, message);
  }
  Ref cls;
  if (auto* named = dynamic_cast<const NamedError*>(&error)) {
    cls = class_named(named->module, named->name);
    if (!cls) return;  // the import error stands in for the lost one
  } else if (const std::string_view row_class = row_family_class(error); !row_class.empty()) {
    // An engine error of a family type (a PlaceholderError is a ValueError) raised by a row
    // that names a class of the system's own: the row's class is the one raised.
    const std::size_t dot = row_class.rfind('.');
    cls =
        class_named(std::string(row_class.substr(0, dot)), std::string(row_class.substr(dot + 1)));
    if (!cls) return;
  } else if (dynamic_cast<const ValueError*>(&error)) {
    cls = Ref::borrow(PyExc_ValueError);
  } else if (dynamic_cast<const TypeError*>(&error)) {
    cls = Ref::borrow(PyExc_TypeError);
  } else if (dynamic_cast<const OverflowError*>(&error)) {
    cls = Ref::borrow(PyExc_OverflowError);
  } else {
    cls = Ref::borrow(PyExc_RuntimeError);
  }
  // A row with no text raises its class with no argument, as `raise Class` does.
  if (error.code && error_entry(*error.code).format.empty()) return PyErr_SetNone(cls.get());
  if (error.code && refuses_argument(*error.code)) {
    return set_argument_refusal(cls.get(), message.get());
  }
  PyErr_SetObject(cls.get(), message.get());
}

std::string repr_text(PyObject* value) {
  Ref shown(PyObject_Repr(value));
  if (!shown) throw_pending();
  nanobind::object encoded;  // lone surrogates: kept as their three-byte forms
  return std::string(utf8_keeping_surrogates(shown.get(), encoded));
}

void throw_object(nanobind::handle error) {
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
  throw_pending();
}

void set_error_with(ErrorCode code, std::initializer_list<ErrorArgument> arguments) noexcept {
  try {
    throw_error_with(code, arguments);
  } catch (...) {
    translate_current_exception();
  }
}

std::string message_text(PyObject* text) noexcept {
  try {
    if (!text || !PyUnicode_Check(text)) return std::string();
    nanobind::object encoded;
    return std::string(utf8_keeping_surrogates(text, encoded));
  } catch (...) {  // the interpreter's error, taken by the exception thrown
    return std::string();
  }
}

}  // namespace pavix::py
