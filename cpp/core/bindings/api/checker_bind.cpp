// The checker: the first call in the body of each written public function of the reading,
// conversion and writing modules (pavix.parse, pavix.stream, pavix.quick_parse, their twins,
// pavix.parse.write and the exporters), of the import pipeline (pavix.importers), the Office
// facade and the translation memory. The function passes every argument in the order of its
// parameters, by position or (the memory's and the facade's) by name; the checker checks each one
// against the parameter's declared type (a refused value is named in the error as "f(): argument
// 'x': ...", f being the public path the caller used, "parse.po" or "write.po", and for the
// memory "x: ...") and returns them, each as it is passed on (a path-like becomes its text and an
// enumeration's value its member), as a tuple; the written function then calls the function
// doing the work by name.
#include <nanobind/nanobind.h>
#include <nanobind/stl/string.h>
#include <structmember.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pavix/common/error_table.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/import_module.hpp"
#include "pavix/py/pending_error.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/raise_object.hpp"
#include "pavix/py/stored_text.hpp"
#include "pavix/py/type_check.hpp"

namespace nb = nanobind;
using pavix::py::Ref;

namespace {

// How a parameter checks its value. The tables of pavix._api name each check by its name in
// kChecks, the one place a check is named; the module exports the names (api.CHECKS), so a
// table naming a check the binding lacks fails when its checker is made.
enum class Check : int {
  any,               // passed on unchecked
  instance,          // isinstance(value, accepted)
  instance_or_none,  // None or isinstance(value, accepted)
  integer,           // an int that is not a bool
  not_text,          // anything but a str; the message is the whole TypeError text
  path,              // a str, or an os.PathLike whose path is a str (forwarded as that str)
  member,            // a member of the enumeration `accepted`, or one of its values
  document,          // an object whose class is one of `accepted` itself (no subclass)
  path_or_none,      // None, or a path as `path` takes it
  // A mapping (an instance of `accepted`) of str keys to paths, passed on as a new dict whose
  // values are the paths' texts.
  path_mapping,
  path_mapping_or_none,  // None, or a mapping as `path_mapping` takes it
  // Any iterable but a single text (`expected` is then the whole message) of paths, passed
  // on as a new list of their texts.
  path_list,
  // An instance of the classes of `accepted` (a pair of a class or tuple of classes and an
  // attribute name), or any object with that attribute ("read" of a binary stream).
  instance_or_attribute,
  instance_or_attribute_or_none,  // None, or a value as `instance_or_attribute` takes it
  // A number (an instance of the classes `accepted` holds first, never a bool) within its
  // bounds: `accepted` is (classes, lowest or None, highest or None, whether the lowest is
  // excluded, refusal or None). A value out of bounds (NaN among them) is refused as the
  // refusal (an exception made by the package's error route) is, else as below the lowest.
  bounded,
  // A str the translation memory's server can store (pavix/py/stored_text.hpp), in at most
  // `accepted` bytes of UTF-8 unless that is None. What it holds is judged after every
  // argument's type is checked and every list below read, so a wrong type is named first.
  stored_text,
  stored_text_or_none,  // None, or a text as `stored_text` takes it
  // One stored text or any iterable of them (read after every argument's type is checked,
  // each item refused by the parameter's message, then as `stored_text` with the bound
  // `accepted`), passed on as a new tuple: a single text is never read as its characters.
  stored_texts,
  // None, or any iterable but a single text (`accepted` is then the whole message) of texts
  // (read as `stored_texts` is, each item refused by the parameter's message), passed on as a
  // new list.
  texts_or_none,
};

struct CheckName {
  const char* name;
  Check check;
  bool converts;  // hands on another object than it was given (a path's text, a member)
};

constexpr CheckName kChecks[] = {
    {"any", Check::any, false},
    {"instance", Check::instance, false},
    {"instance_or_none", Check::instance_or_none, false},
    {"integer", Check::integer, false},
    {"not_text", Check::not_text, false},
    {"path", Check::path, true},
    {"member", Check::member, true},
    {"document", Check::document, false},
    {"path_or_none", Check::path_or_none, true},
    {"path_mapping", Check::path_mapping, true},
    {"path_mapping_or_none", Check::path_mapping_or_none, true},
    {"path_list", Check::path_list, true},
    {"instance_or_attribute", Check::instance_or_attribute, false},
    {"instance_or_attribute_or_none", Check::instance_or_attribute_or_none, false},
    {"bounded", Check::bounded, false},
    {"stored_text", Check::stored_text, false},
    {"stored_text_or_none", Check::stored_text_or_none, false},
    {"stored_texts", Check::stored_texts, true},
    {"texts_or_none", Check::texts_or_none, true},
};
static_assert(std::size(kChecks) == static_cast<size_t>(Check::texts_or_none) + 1,
              "every check has its name");

constexpr bool checks_in_order() {
  for (size_t i = 0; i < std::size(kChecks); ++i) {
    if (static_cast<size_t>(kChecks[i].check) != i) return false;
  }
  return true;
}
static_assert(checks_in_order(), "kChecks lists the checks in their order");

// How a refused argument is named: "f(): argument 'x': ..." (the call, by the public path the
// caller used: every reader, writer and facade) or "x: ..." (the argument alone, as the memory's
// messages name it).
enum class Naming { call, argument };

// The public path of the call `call_as` is making on this thread, until the first checker the
// called function runs takes it.
thread_local PyObject* g_called_as = nullptr;

// The name the last checker that ran on this thread gave its call: a refusal the checked
// function makes of what the arguments mean together names the call as the check would.
thread_local std::string g_checked_as;

struct Parameter {
  Ref name;
  bool keyword_only = false;
  Check check = Check::any;
  // The "<expected>" of the type error, or the not_text message; with "{}" or "{type}" in it,
  // the whole message of any refusal of the argument, raised as it is (refuse_with_template).
  std::string expected;
  bool refusal_template = false;
  // A class or tuple of classes, or the text "module:Name" of a class read at each check
  // (for classes of modules that the public module must not load when it is imported).
  Ref accepted;
  // The bound of a stored text's UTF-8 bytes, when its `accepted` gives one.
  std::optional<Py_ssize_t> max_bytes;
};

struct Checker {
  PyObject_HEAD vectorcallfunc vectorcall;
  PyObject* name;  // the public function's name, which a refused argument is named with
  Naming naming;
  PyObject* rows;  // the parameter rows as the table gave them
  std::vector<Parameter>* parameters;
};

PyTypeObject* checker_type = nullptr;

// In a parameter's own message, where the refused value's type goes as type errors show it.
constexpr const char kShownType[] = "{type}";

Ref resolve_class(const Parameter& parameter) {
  if (!PyUnicode_Check(parameter.accepted.get())) return parameter.accepted;
  Ref parts(PyUnicode_Split(parameter.accepted.get(), Ref(PyUnicode_FromString(":")).get(), 1));
  if (!parts) return {};
  if (PyList_GET_SIZE(parts.get()) != 2) {
    pavix::py::set_error(pavix::ErrorCode::class_reference_form);
    return {};
  }
  const char* module_name = PyUnicode_AsUTF8(PyList_GET_ITEM(parts.get(), 0));
  if (!module_name) return {};
  Ref module(pavix::py::import_module(module_name));
  if (!module) return {};
  return Ref(PyObject_GetAttr(module.get(), PyList_GET_ITEM(parts.get(), 1)));
}

// Prefixes the pending exception's message with "<function>(): argument '<name>': ", so the
// caller sees which argument of which call was refused. The exception keeps its type.
void name_the_argument(const Checker* self, PyObject* call, const Parameter& parameter) {
  pavix::py::PendingError error = pavix::py::PendingError::fetch();
  Ref text(error.value ? PyObject_Str(error.value) : nullptr);
  if (!text) {
    error.restore();
    return;
  }
  Ref message(self->naming == Naming::argument
                  ? PyUnicode_FromFormat("%U: %U", parameter.name.get(), text.get())
                  : PyUnicode_FromFormat("%U(): argument '%U': %U", call, parameter.name.get(),
                                         text.get()));
  if (!message) return;
  pavix::py::raise_object(error.type, message.get());
}

// Raises the pending type error again with the public path `called_as` in place of the
// function's own name ("import_xlsx_async() got an unexpected keyword argument 'x'" becomes
// "stream.async_.xlsx() got ..."), so the caller reads the call they made. A message that does
// not open with the function's name is left as it is.
void name_the_call(PyObject* function, PyObject* called_as) {
  pavix::py::PendingError error = pavix::py::PendingError::fetch();
  Ref text(error.value ? PyObject_Str(error.value) : nullptr);
  if (!text) {
    error.restore();
    return;
  }
  for (const char* attribute : {"__qualname__", "__name__"}) {
    Ref name(PyObject_GetAttrString(function, attribute));
    if (!name || !PyUnicode_Check(name.get())) {
      PyErr_Clear();
      continue;
    }
    Ref opening(PyUnicode_FromFormat("%U()", name.get()));
    if (!opening) break;
    if (PyUnicode_Tailmatch(text.get(), opening.get(), 0, PY_SSIZE_T_MAX, -1) != 1) continue;
    Ref rest(PyUnicode_Substring(text.get(), PyUnicode_GetLength(opening.get()),
                                 PyUnicode_GetLength(text.get())));
    Ref message(rest ? PyUnicode_FromFormat("%U()%U", called_as, rest.get()) : nullptr);
    if (!message) break;
    pavix::py::raise_object(error.type, message.get());
    return;
  }
  if (PyErr_Occurred()) return;
  error.restore();
}

// A swapped document and path is the usual cause of a refused document, so its message names
// the call ("write.po()", as every refusal names it) and the class it got (qualified unless it
// is a builtin).
void refuse_document(PyObject* function, PyObject* value) {
  PyTypeObject* cls = Py_TYPE(value);
  Ref qualname(PyObject_GetAttrString(reinterpret_cast<PyObject*>(cls), "__qualname__"));
  Ref module(qualname ? PyObject_GetAttrString(reinterpret_cast<PyObject*>(cls), "__module__")
                      : nullptr);
  if (!module) return;
  const bool builtin = PyUnicode_Check(module.get()) &&
                       PyUnicode_CompareWithASCIIString(module.get(), "builtins") == 0;
  Ref shown(builtin ? Py_NewRef(qualname.get())
                    : PyUnicode_FromFormat("%S.%S", module.get(), qualname.get()));
  if (!shown) return;
  pavix::py::set_error(pavix::ErrorCode::document_argument_refused,
                       pavix::py::message_text(function) + "()",
                       pavix::py::message_text(shown.get()));
}

bool is_one_of(PyObject* classes, PyObject* value) {
  PyObject* cls = reinterpret_cast<PyObject*>(Py_TYPE(value));
  if (!PyTuple_Check(classes)) return cls == classes;
  for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(classes); ++i) {
    if (PyTuple_GET_ITEM(classes, i) == cls) return true;
  }
  return false;
}

// The text of a path: a str itself, or what an os.PathLike's __fspath__ gives when that is a
// str. Null with no error set for any other value; null with the error set when __fspath__
// fails.
Ref path_text(PyObject* value) {
  if (PyUnicode_Check(value)) return Ref::borrow(value);
  if (PyBytes_Check(value) || !PyObject_HasAttrString(value, "__fspath__")) return {};
  Ref path(PyOS_FSPath(value));
  if (path && !PyUnicode_Check(path.get())) return {};
  return path;
}

// Raises the pending error again with `code`'s words before its message: "value of 'de': ...".
void name_the_part(pavix::ErrorCode code, const std::string& part) {
  pavix::py::PendingError error = pavix::py::PendingError::fetch();
  Ref text(error.value ? PyObject_Str(error.value) : nullptr);
  if (!text) {
    error.restore();
    return;
  }
  pavix::py::set_error(code, part, pavix::py::message_text(text.get()));
}

// A path's text, or null with the error set naming what was expected.
Ref required_path_text(PyObject* value) {
  Ref path = path_text(value);
  if (!path && !PyErr_Occurred()) pavix::py::raise_expected("str or os.PathLike", value);
  return path;
}

// The mapping's items as a new dict of texts, or null with the error set naming the key or
// the value refused.
Ref path_mapping(PyObject* mapping) {
  Ref items(PyMapping_Items(mapping));
  if (!items) return {};
  Ref paths(PyDict_New());
  if (!paths) return {};
  for (Py_ssize_t i = 0; i < PyList_GET_SIZE(items.get()); ++i) {
    PyObject* item = PyList_GET_ITEM(items.get(), i);
    if (!PyTuple_Check(item) || PyTuple_GET_SIZE(item) != 2) {
      pavix::py::raise_expected("tuple of 2 items", item);
      return {};
    }
    PyObject* key = PyTuple_GET_ITEM(item, 0);
    if (!PyUnicode_Check(key)) {
      pavix::py::raise_expected("str", key);
      name_the_part(pavix::ErrorCode::mapping_key_refused, pavix::py::repr_text(key));
      return {};
    }
    Ref path = required_path_text(PyTuple_GET_ITEM(item, 1));
    if (!path) {
      name_the_part(pavix::ErrorCode::mapping_value_refused, pavix::py::repr_text(key));
      return {};
    }
    if (PyDict_SetItem(paths.get(), key, path.get()) < 0) return {};
  }
  return paths;
}

// The iterable's paths as a new list of texts, or null with the error set naming the item
// refused.
Ref path_list(PyObject* iterable) {
  Ref iterator(PyObject_GetIter(iterable));
  if (!iterator) return {};
  Ref paths(PyList_New(0));
  if (!paths) return {};
  for (Py_ssize_t index = 0;; ++index) {
    Ref item(PyIter_Next(iterator.get()));
    if (!item) {
      if (PyErr_Occurred()) return {};
      return paths;
    }
    Ref path = required_path_text(item.get());
    if (!path) {
      name_the_part(pavix::ErrorCode::sequence_item_refused, std::to_string(index));
      return {};
    }
    if (PyList_Append(paths.get(), path.get()) < 0) return {};
  }
}

// Whether `value` (already of the bound's classes) lies within the bounds of `parameter`,
// each compared so that NaN lies within none; -1 with the error set when a comparison fails.
int within_bounds(const Parameter& parameter, PyObject* value) {
  PyObject* bounds = parameter.accepted.get();
  PyObject* lowest = PyTuple_GET_ITEM(bounds, 1);
  PyObject* highest = PyTuple_GET_ITEM(bounds, 2);
  if (lowest != Py_None) {
    const int open = PyObject_IsTrue(PyTuple_GET_ITEM(bounds, 3));
    const int above = PyObject_RichCompareBool(value, lowest, open ? Py_GT : Py_GE);
    if (above <= 0) return above;
  }
  if (highest == Py_None) return 1;
  return PyObject_RichCompareBool(value, highest, Py_LE);
}

// Refuses a value out of the bounds of `parameter`: as its refusal is (of its type, with its
// message), else as below its lowest. Either message names the argument itself.
void refuse_out_of_bounds(const Parameter& parameter) {
  PyObject* refusal = PyTuple_GET_ITEM(parameter.accepted.get(), 4);
  if (refusal != Py_None) {
    Ref message(PyObject_Str(refusal));
    if (message)
      pavix::py::raise_object(reinterpret_cast<PyObject*>(Py_TYPE(refusal)), message.get());
    return;
  }
  Ref lowest(PyObject_Str(PyTuple_GET_ITEM(parameter.accepted.get(), 1)));
  if (!lowest) return;
  pavix::py::set_error(pavix::ErrorCode::value_below_minimum,
                       pavix::py::message_text(parameter.name.get()),
                       pavix::py::message_text(lowest.get()));
}

// Refuses `value` with the parameter's own message: its `expected` with "{}" standing for the
// name of the value's type ("limit must be int, not {}"), or "{type}" for the type as the
// package's type errors show it ("bool object expected; got {type}").
void refuse_with_template(const Parameter& parameter, PyObject* value) {
  std::string message = parameter.expected;
  const size_t shown = message.find(kShownType);
  Ref type_name(
      shown != std::string::npos
          ? pavix::py::type_display_name(value)
          : PyObject_GetAttrString(reinterpret_cast<PyObject*>(Py_TYPE(value)), "__name__"));
  if (!type_name) return;
  const size_t at = shown != std::string::npos ? shown : message.find("{}");
  message.replace(at, shown != std::string::npos ? std::strlen(kShownType) : 2,
                  pavix::py::message_text(type_name.get()));
  pavix::py::set_error(pavix::ErrorCode::argument_refused, message);
}

// Checks one value; returns the value to pass on (the value itself, or what it was turned
// into: a path-like's text, an enumeration member for its value), or null with the error set.
Ref checked_value(const Parameter& parameter, PyObject* value) {
  switch (parameter.check) {
    case Check::document:
      // Refused by refuse_document, whose message names the call itself, unless the
      // parameter has a message of its own.
      {
        // The classes may be named "module:name", read at the call: the model is not loaded
        // by a module that only names its documents.
        Ref classes = resolve_class(parameter);
        if (!classes) return {};
        if (is_one_of(classes.get(), value)) return Ref::borrow(value);
        if (parameter.refusal_template) refuse_with_template(parameter, value);
        return {};
      }
    case Check::any:
      return Ref::borrow(value);
    case Check::integer:
      if (PyLong_Check(value) && !PyBool_Check(value)) return Ref::borrow(value);
      break;
    case Check::not_text:
      if (!PyUnicode_Check(value)) return Ref::borrow(value);
      pavix::py::set_error(pavix::ErrorCode::argument_refused, parameter.expected);
      return {};
    case Check::path_or_none:
      if (value == Py_None) return Ref::borrow(value);
      [[fallthrough]];
    case Check::path: {
      Ref path = path_text(value);
      if (path || PyErr_Occurred()) return path;
      break;
    }
    case Check::path_mapping_or_none:
      if (value == Py_None) return Ref::borrow(value);
      [[fallthrough]];
    case Check::path_mapping: {
      Ref cls = resolve_class(parameter);
      if (!cls) return {};
      int ok = PyObject_IsInstance(value, cls.get());
      if (ok < 0) return {};
      if (ok) return path_mapping(value);
      break;
    }
    case Check::instance_or_attribute_or_none:
      if (value == Py_None) return Ref::borrow(value);
      [[fallthrough]];
    case Check::instance_or_attribute: {
      PyObject* accepted = parameter.accepted.get();
      int ok = PyObject_IsInstance(value, PyTuple_GET_ITEM(accepted, 0));
      if (ok < 0) return {};
      if (ok || PyObject_HasAttr(value, PyTuple_GET_ITEM(accepted, 1))) return Ref::borrow(value);
      break;
    }
    case Check::path_list:
      if (PyUnicode_Check(value) || !PyObject_HasAttrString(value, "__iter__")) {
        pavix::py::set_error(pavix::ErrorCode::argument_refused, parameter.expected);
        return {};
      }
      return path_list(value);
    case Check::bounded: {
      int ok = PyObject_IsInstance(value, PyTuple_GET_ITEM(parameter.accepted.get(), 0));
      if (ok < 0) return {};
      if (!ok || PyBool_Check(value)) break;
      ok = within_bounds(parameter, value);
      if (ok > 0) return Ref::borrow(value);
      if (ok == 0) refuse_out_of_bounds(parameter);
      return {};
    }
    case Check::stored_text_or_none:
      if (value == Py_None) return Ref::borrow(value);
      [[fallthrough]];
    case Check::stored_text:
      if (PyUnicode_Check(value)) return Ref::borrow(value);
      break;
    case Check::stored_texts:
    case Check::texts_or_none:
      // Read once every argument's type is checked (read_list).
      return Ref::borrow(value);
    case Check::instance_or_none:
      if (value == Py_None) return Ref::borrow(value);
      [[fallthrough]];
    case Check::instance:
    case Check::member: {
      Ref cls = resolve_class(parameter);
      if (!cls) return {};
      int ok = PyObject_IsInstance(value, cls.get());
      if (ok < 0) return {};
      if (ok) return Ref::borrow(value);
      // A plain text names a member by its value, as the enumeration's own call does.
      if (parameter.check == Check::member && PyUnicode_CheckExact(value))
        return Ref(PyObject_CallOneArg(cls.get(), value));
      break;
    }
  }
  if (parameter.refusal_template) {
    refuse_with_template(parameter, value);
  } else {
    pavix::py::raise_expected(parameter.expected.c_str(), value);
  }
  return {};
}

// Refuses `value` by the parameter's own message, or as "<expected> object expected; got
// <type>" under the argument's name.
void refuse_value(const Checker* self, PyObject* call, const Parameter& parameter,
                  PyObject* value) {
  if (parameter.refusal_template) {
    refuse_with_template(parameter, value);
    return;
  }
  pavix::py::raise_expected(parameter.expected.c_str(), value);
  name_the_argument(self, call, parameter);
}

// The text list of a `stored_texts` or `texts_or_none` parameter, read from `value`: a new
// tuple or list, None as it is, or null with the error set.
Ref read_list(const Checker* self, PyObject* call, const Parameter& parameter, PyObject* value) {
  const bool stored = parameter.check == Check::stored_texts;
  if (!stored && value == Py_None) return Ref::borrow(value);
  if (!stored && PyUnicode_Check(value)) {
    pavix::py::set_error(pavix::ErrorCode::argument_refused,
                         pavix::py::message_text(parameter.accepted.get()));
    return {};
  }
  Ref items(stored && PyUnicode_Check(value) ? PyList_New(0) : PySequence_List(value));
  if (!items || (PyUnicode_Check(value) && PyList_Append(items.get(), value) < 0)) return {};
  const std::string name = pavix::py::message_text(parameter.name.get());
  for (Py_ssize_t i = 0; i < PyList_GET_SIZE(items.get()); ++i) {
    PyObject* item = PyList_GET_ITEM(items.get(), i);
    if (!PyUnicode_Check(item)) {
      refuse_value(self, call, parameter, item);
      return {};
    }
    if (stored && !pavix::py::storable_text(item, name, parameter.max_bytes)) return {};
  }
  return stored ? Ref(PyList_AsTuple(items.get())) : items;
}

// A checker's result: the checked values, each a new reference in the tuple.
PyObject* checked_tuple(PyObject* const* values, Py_ssize_t count) {
  PyObject* tuple = PyTuple_New(count);
  if (!tuple) return nullptr;
  for (Py_ssize_t i = 0; i < count; ++i) PyTuple_SET_ITEM(tuple, i, Py_NewRef(values[i]));
  return tuple;
}

PyObject* call(PyObject* callable, PyObject* const* args, size_t nargsf, PyObject* kwnames) {
  auto* self = reinterpret_cast<Checker*>(callable);
  // A call made through `call_as` is named by the public path the caller used; the first
  // checker that runs takes the path, so no checker of a call made further down sees it.
  PyObject* const called_as = std::exchange(g_called_as, nullptr);
  PyObject* const call_name = called_as ? called_as : self->name;
  Py_ssize_t name_size = 0;
  const char* name_text = PyUnicode_AsUTF8AndSize(call_name, &name_size);
  if (!name_text) return nullptr;
  g_checked_as.assign(name_text, static_cast<size_t>(name_size));
  const std::vector<Parameter>& parameters = *self->parameters;
  const Py_ssize_t count = static_cast<Py_ssize_t>(parameters.size());
  const Py_ssize_t given = PyVectorcall_NARGS(nargsf);
  const Py_ssize_t keywords = kwnames ? PyTuple_GET_SIZE(kwnames) : 0;
  // The written function has bound the caller's arguments already: it hands on every value,
  // in the order of the parameters, those after the first `given` by their names.
  bool in_order = given + keywords == count;
  for (Py_ssize_t i = 0; in_order && i < keywords; ++i) {
    in_order = PyUnicode_Compare(PyTuple_GET_ITEM(kwnames, i),
                                 parameters[static_cast<size_t>(given + i)].name.get()) == 0;
  }
  if (!in_order) {
    if (PyErr_Occurred()) return nullptr;
    pavix::py::set_error(pavix::ErrorCode::checker_call_shape, pavix::py::message_text(self->name),
                         count, given + keywords);
    return nullptr;
  }
  std::vector<PyObject*> values(static_cast<size_t>(count), nullptr);
  // Values a check turned into another object, kept alive until the result holds them.
  std::vector<Ref> converted;
  for (Py_ssize_t i = 0; i < count; ++i) {
    const Parameter& parameter = parameters[static_cast<size_t>(i)];
    Ref checked = checked_value(parameter, args[i]);
    if (!checked) {
      if (parameter.check == Check::document && !PyErr_Occurred()) {
        refuse_document(call_name, args[i]);
      } else if (parameter.refusal_template ||
                 (self->naming == Naming::argument && parameter.check == Check::bounded &&
                  !PyErr_ExceptionMatches(PyExc_TypeError))) {
        // The parameter's own message, or (for a checker naming the argument alone) a
        // bound's, is raised as it is.
      } else {
        name_the_argument(self, call_name, parameter);
      }
      return nullptr;
    }
    values[static_cast<size_t>(i)] = checked.get();
    if (checked.get() != args[i]) converted.push_back(std::move(checked));
  }
  // What the values hold, once every type is right: the lists read, then the stored texts.
  for (Py_ssize_t i = 0; i < count; ++i) {
    const Parameter& parameter = parameters[static_cast<size_t>(i)];
    if (parameter.check != Check::stored_texts && parameter.check != Check::texts_or_none) continue;
    Ref list = read_list(self, call_name, parameter, values[static_cast<size_t>(i)]);
    if (!list) return nullptr;
    values[static_cast<size_t>(i)] = list.get();
    converted.push_back(std::move(list));
  }
  for (Py_ssize_t i = 0; i < count; ++i) {
    const Parameter& parameter = parameters[static_cast<size_t>(i)];
    PyObject* value = values[static_cast<size_t>(i)];
    if ((parameter.check == Check::stored_text || parameter.check == Check::stored_text_or_none) &&
        value != Py_None &&
        !pavix::py::storable_text(value, pavix::py::message_text(parameter.name.get()),
                                  parameter.max_bytes))
      return nullptr;
  }
  return checked_tuple(values.data(), count);
}

void dealloc(PyObject* object) {
  auto* self = reinterpret_cast<Checker*>(object);
  Py_XDECREF(self->name);
  Py_XDECREF(self->rows);
  delete self->parameters;
  PyTypeObject* type = Py_TYPE(object);
  type->tp_free(object);
  Py_DECREF(type);
}

PyObject* repr(PyObject* object) {
  auto* self = reinterpret_cast<Checker*>(object);
  return PyUnicode_FromFormat("<checker of %U()>", self->name);
}

// The parameter rows the checker checks, as the table gave them.
PyObject* get_rows(PyObject* object, void*) {
  return Py_NewRef(reinterpret_cast<Checker*>(object)->rows);
}

PyGetSetDef kGetSet[] = {{"__rows__", get_rows, nullptr, nullptr, nullptr},
                         {nullptr, nullptr, nullptr, nullptr, nullptr}};

PyMemberDef kMembers[] = {
    {"__vectorcalloffset__", T_PYSSIZET, static_cast<Py_ssize_t>(offsetof(Checker, vectorcall)),
     READONLY, nullptr},
    {nullptr, 0, 0, 0, nullptr}};

PyType_Slot kSlots[] = {{Py_tp_dealloc, reinterpret_cast<void*>(&dealloc)},
                        {Py_tp_repr, reinterpret_cast<void*>(&repr)},
                        {Py_tp_call, reinterpret_cast<void*>(&PyVectorcall_Call)},
                        {Py_tp_getset, kGetSet},
                        {Py_tp_members, kMembers},
                        {0, nullptr}};

PyType_Spec kSpec = {"pavix.pavixcore.api.Checker", sizeof(Checker), 0,
                     Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_VECTORCALL, kSlots};

// Builds one checker from a row: the parameter rows are tuples
// (name, keyword_only, check, expected, accepted), the check named as in kChecks.
Check check_named(PyObject* name) {
  const char* text = PyUnicode_Check(name) ? PyUnicode_AsUTF8(name) : nullptr;
  if (!text && PyErr_Occurred()) pavix::py::throw_pending();
  if (text) {
    for (const CheckName& entry : kChecks) {
      if (std::strcmp(entry.name, text) == 0) return entry.check;
    }
  }
  pavix::throw_error(pavix::ErrorCode::unknown_parameter_check, pavix::py::repr_text(name));
}

Naming naming_named(const std::string& name) {
  if (name == "call") return Naming::call;
  if (name == "argument") return Naming::argument;
  pavix::throw_error(pavix::ErrorCode::unknown_argument_naming, name);
}

nb::object make_checker(nb::str name, nb::tuple parameters, Naming naming) {
  auto owned = std::make_unique<std::vector<Parameter>>();
  bool keyword_only_seen = false;
  for (nb::handle row : parameters) {
    if (!PyTuple_Check(row.ptr()) || PyTuple_GET_SIZE(row.ptr()) != 5) {
      pavix::py::throw_expected("tuple of 5 items", row.ptr());
    }
    Parameter parameter;
    parameter.name = Ref::borrow(PyTuple_GET_ITEM(row.ptr(), 0));
    if (!PyUnicode_Check(parameter.name.get())) {
      pavix::py::throw_expected("str", parameter.name.get());
    }
    parameter.keyword_only = PyObject_IsTrue(PyTuple_GET_ITEM(row.ptr(), 1)) == 1;
    parameter.check = check_named(PyTuple_GET_ITEM(row.ptr(), 2));
    const char* expected = PyUnicode_AsUTF8(PyTuple_GET_ITEM(row.ptr(), 3));
    if (!expected) pavix::py::throw_pending();
    parameter.expected = expected;
    parameter.refusal_template = parameter.expected.find("{}") != std::string::npos ||
                                 parameter.expected.find(kShownType) != std::string::npos;
    parameter.accepted = Ref::borrow(PyTuple_GET_ITEM(row.ptr(), 4));
    if (parameter.check == Check::bounded && (!PyTuple_Check(parameter.accepted.get()) ||
                                              PyTuple_GET_SIZE(parameter.accepted.get()) != 5)) {
      pavix::py::throw_expected("tuple of classes, two bounds, openness and a message",
                                parameter.accepted.get());
    }
    if (parameter.check == Check::stored_text || parameter.check == Check::stored_text_or_none ||
        parameter.check == Check::stored_texts) {
      PyObject* bound = parameter.accepted.get();
      if (bound != Py_None) {
        if (!PyLong_Check(bound)) pavix::py::throw_expected("int or None", bound);
        const Py_ssize_t bytes = PyLong_AsSsize_t(bound);
        if (bytes < 0 && PyErr_Occurred()) pavix::py::throw_pending();
        parameter.max_bytes = bytes;
      }
    }
    if (parameter.check == Check::texts_or_none && !PyUnicode_Check(parameter.accepted.get()))
      pavix::py::throw_expected("str", parameter.accepted.get());
    if ((parameter.check == Check::instance_or_attribute ||
         parameter.check == Check::instance_or_attribute_or_none) &&
        (!PyTuple_Check(parameter.accepted.get()) ||
         PyTuple_GET_SIZE(parameter.accepted.get()) != 2 ||
         !PyUnicode_Check(PyTuple_GET_ITEM(parameter.accepted.get(), 1)))) {
      pavix::py::throw_expected("tuple of classes and an attribute name", parameter.accepted.get());
    }
    // The rows follow the written function's parameters, whose keyword-only ones come last.
    if (!parameter.keyword_only && keyword_only_seen)
      pavix::throw_error(pavix::ErrorCode::positional_after_keyword_only);
    keyword_only_seen = keyword_only_seen || parameter.keyword_only;
    owned->push_back(std::move(parameter));
  }
  auto* self = PyObject_New(Checker, checker_type);
  if (!self) pavix::py::throw_pending();
  self->vectorcall = &call;
  self->name = Py_NewRef(name.ptr());
  self->naming = naming;
  self->rows = Py_NewRef(parameters.ptr());
  self->parameters = owned.release();
  return nb::steal(reinterpret_cast<PyObject*>(self));
}

// call_as(called_as, function, *args, **kwargs): the call of `function` with the other
// arguments, made as the public path `called_as` ("parse.po"), which the first checker the
// function runs names a refused argument with. One function serves several public paths, each
// a name that calls it this way.
nb::object call_as(nb::str called_as, nb::callable function, nb::args args, nb::kwargs kwargs) {
  PyObject* const outer = std::exchange(g_called_as, called_as.ptr());
  struct Restore {
    PyObject* outer;
    ~Restore() { g_called_as = outer; }
  } restore{outer};
  PyObject* result = PyObject_Call(function.ptr(), args.ptr(), kwargs.ptr());
  if (result) return nb::steal(result);
  // No checker took the path: the interpreter refused the arguments (one unknown, one
  // missing, too many) before the body ran, under the function's own name.
  if (g_called_as == called_as.ptr() && PyErr_ExceptionMatches(PyExc_TypeError))
    name_the_call(function.ptr(), called_as.ptr());
  pavix::py::throw_pending();
}

}  // namespace

PAVIX_BINDINGS(api_checker) {
  nb::module_ api =
      pavix::bind::submodule(m, "api", "The public module tree: table-driven checkers");
  checker_type = reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&kSpec));
  if (!checker_type) pavix::py::throw_pending();
  api.attr("Checker") = nb::steal(reinterpret_cast<PyObject*>(checker_type));
  Py_INCREF(checker_type);  // kept for the life of the process by the calls above
  nb::dict checks;
  for (const CheckName& entry : kChecks) checks[entry.name] = entry.converts;
  api.attr("CHECKS") = checks;
  api.def(
      "checker",
      [](nb::str name, nb::tuple parameters, nb::str naming) {
        return make_checker(name, parameters, naming_named(naming.c_str()));
      },
      nb::arg("name"), nb::arg("parameters"), nb::arg("naming") = "call",
      "The checks of one row of a public module's table: returns the checked values as a tuple.\n"
      "A refused argument is named as \"name(): argument 'x': ...\" (naming \"call\") or\n"
      "\"x: ...\" (\"argument\"); a call made through call_as is named by its public path in\n"
      "place of the name.");
  api.def(
      "checked_as", [] { return g_checked_as; },
      "The name the last checker that ran on this thread gave its call: the public path the\n"
      "caller used (\"parse.write.regen.po\"), else the checker's own name.");
  api.def("call_as", &call_as,
          "function(*args, **kwargs), called as the public path `called_as` (\"parse.po\"): the\n"
          "first checker the function runs names a refused argument by that path, and an\n"
          "argument the interpreter refuses before the function runs (unknown, missing) is\n"
          "named by it too.");
}
