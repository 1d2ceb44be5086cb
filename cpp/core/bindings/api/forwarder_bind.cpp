// The forwarder: the one call in the body of each written function of the public reading and
// conversion modules (pavix.parse, pavix.stream, pavix.quick_parse and their twins). The
// function passes every argument by position, in the order of its parameters; the forwarder
// checks each one against the parameter's declared type before anything else happens (a
// refused value is named in the error as "f(): argument 'x': ..."; a path-like becomes its
// text and an enumeration's value its member), imports the target module (already loaded
// after the first call) and calls the target with the positional parameters by position and
// the keyword-only ones by keyword.
//
// The target is looked up in its module on every call, so a module attribute replaced at run
// time (a test's recording double) is the one called.
//
// A checker is a forwarder without a target: it checks the values the same way and returns
// them (each as it would be passed on) as a tuple, for a written function that then calls the
// function doing the work itself, by name. The checkers of the writing functions name a refused
// argument as "write.po: argument 'x': ...", the name being the call's dotted public path.
#include <nanobind/nanobind.h>
#include <structmember.h>

#include <memory>
#include <string>
#include <vector>

#include "pavix/common/error_table.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/pending_error.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/raise_object.hpp"
#include "pavix/py/type_check.hpp"

namespace nb = nanobind;
using pavix::py::Ref;

namespace {

// How a parameter checks its value; the numbers are those of the tables in pavix._api.
enum class Check : int {
  any = 0,               // passed on unchecked
  instance = 1,          // isinstance(value, accepted)
  instance_or_none = 2,  // None or isinstance(value, accepted)
  integer = 3,           // an int that is not a bool
  not_text = 4,          // anything but a str; the message is the whole TypeError text
  path = 5,              // a str, or an os.PathLike whose path is a str (forwarded as that str)
  member = 6,            // a member of the enumeration `accepted`, or one of its values
  document = 7,          // an object whose class is one of `accepted` itself (no subclass)
};

struct Parameter {
  Ref name;
  bool keyword_only = false;
  Check check = Check::any;
  std::string expected;  // the "<expected>" of the type error, or the not_text message
  // A class or tuple of classes, or the text "module:Name" of a class read at each check
  // (for classes of modules that the public module must not load when it is imported).
  Ref accepted;
};

struct Forwarder {
  PyObject_HEAD vectorcallfunc vectorcall;
  PyObject* name;           // the public function's name, which a refused argument is named with
  bool parenthesised;       // "name(): argument ..." rather than "name: argument ..."
  PyObject* target_module;  // null in a checker
  PyObject* target_name;    // null in a checker
  PyObject* keyword_names;  // tuple of the keyword-only names, or null when there are none
  PyObject* rows;           // the parameter rows as the table gave them
  std::vector<Parameter>* parameters;
  Py_ssize_t positional;
};

PyTypeObject* forwarder_type = nullptr;

Ref resolve_class(const Parameter& parameter) {
  if (!PyUnicode_Check(parameter.accepted.get())) return parameter.accepted;
  Ref parts(PyUnicode_Split(parameter.accepted.get(), Ref(PyUnicode_FromString(":")).get(), 1));
  if (!parts) return {};
  if (PyList_GET_SIZE(parts.get()) != 2) {
    pavix::py::set_error(pavix::ErrorCode::class_reference_form);
    return {};
  }
  Ref module(PyImport_Import(PyList_GET_ITEM(parts.get(), 0)));
  if (!module) return {};
  return Ref(PyObject_GetAttr(module.get(), PyList_GET_ITEM(parts.get(), 1)));
}

// Prefixes the pending exception's message with "<function>(): argument '<name>': ", so the
// caller sees which argument of which call was refused. The exception keeps its type.
void name_the_argument(const Forwarder* self, const Parameter& parameter) {
  pavix::py::PendingError error = pavix::py::PendingError::fetch();
  Ref text(error.value ? PyObject_Str(error.value) : nullptr);
  if (!text) {
    error.restore();
    return;
  }
  Ref message(PyUnicode_FromFormat(
      self->parenthesised ? "%U(): argument '%U': %U" : "%U: argument '%U': %U", self->name,
      parameter.name.get(), text.get()));
  if (!message) return;
  pavix::py::raise_object(error.type, message.get());
}

// A swapped document and path is the usual cause of a refused document, so its message names
// the call and the class it got (qualified unless it is a builtin).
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
                       pavix::py::message_text(function), pavix::py::message_text(shown.get()));
}

bool is_one_of(PyObject* classes, PyObject* value) {
  PyObject* cls = reinterpret_cast<PyObject*>(Py_TYPE(value));
  if (!PyTuple_Check(classes)) return cls == classes;
  for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(classes); ++i) {
    if (PyTuple_GET_ITEM(classes, i) == cls) return true;
  }
  return false;
}

// Checks one value; returns the value to forward (the value itself, or what it was turned
// into: a path-like's text, an enumeration member for its value), or null with the error set.
Ref checked_value(const Parameter& parameter, PyObject* value) {
  switch (parameter.check) {
    case Check::document:
      // Refused by refuse_document, whose message names the call itself.
      if (is_one_of(parameter.accepted.get(), value)) return Ref::borrow(value);
      return {};
    case Check::any:
      return Ref::borrow(value);
    case Check::integer:
      if (PyLong_Check(value) && !PyBool_Check(value)) return Ref::borrow(value);
      break;
    case Check::not_text:
      if (!PyUnicode_Check(value)) return Ref::borrow(value);
      pavix::py::set_error(pavix::ErrorCode::argument_refused, parameter.expected);
      return {};
    case Check::path: {
      if (PyUnicode_Check(value)) return Ref::borrow(value);
      if (PyBytes_Check(value) || !PyObject_HasAttrString(value, "__fspath__")) break;
      Ref path(PyOS_FSPath(value));
      if (!path) return {};
      if (PyUnicode_Check(path.get())) return path;
      break;
    }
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
  pavix::py::raise_expected(parameter.expected.c_str(), value);
  return {};
}

// A checker's result: the checked values, each a new reference in the tuple.
PyObject* checked_tuple(PyObject* const* values, Py_ssize_t count) {
  PyObject* tuple = PyTuple_New(count);
  if (!tuple) return nullptr;
  for (Py_ssize_t i = 0; i < count; ++i) PyTuple_SET_ITEM(tuple, i, Py_NewRef(values[i]));
  return tuple;
}

Ref target_of(Forwarder* self) {
  Ref module(PyImport_GetModule(self->target_module));
  if (!module) {
    if (PyErr_Occurred()) return {};
    module = Ref(PyImport_Import(self->target_module));
    if (!module) return {};
  }
  return Ref(PyObject_GetAttr(module.get(), self->target_name));
}

PyObject* call(PyObject* callable, PyObject* const* args, size_t nargsf, PyObject* kwnames) {
  auto* self = reinterpret_cast<Forwarder*>(callable);
  const std::vector<Parameter>& parameters = *self->parameters;
  const Py_ssize_t count = static_cast<Py_ssize_t>(parameters.size());
  const Py_ssize_t given = PyVectorcall_NARGS(nargsf);
  const Py_ssize_t keywords = kwnames ? PyTuple_GET_SIZE(kwnames) : 0;
  // The written function has bound the caller's arguments already: it hands on every value.
  if (given != count || keywords != 0) {
    pavix::py::set_error(pavix::ErrorCode::forwarder_call_shape,
                         pavix::py::message_text(self->name), count, given + keywords);
    return nullptr;
  }
  // One slot in front of the values, so the target call may use it (ARGUMENTS_OFFSET).
  std::vector<PyObject*> slots(static_cast<size_t>(count) + 1, nullptr);
  PyObject** values = slots.data() + 1;
  // Values a check turned into another object, kept alive until the target returns.
  std::vector<Ref> converted;
  for (Py_ssize_t i = 0; i < count; ++i) {
    const Parameter& parameter = parameters[static_cast<size_t>(i)];
    Ref checked = checked_value(parameter, args[i]);
    if (!checked) {
      if (parameter.check == Check::document && !PyErr_Occurred()) {
        refuse_document(self->name, args[i]);
      } else {
        name_the_argument(self, parameter);
      }
      return nullptr;
    }
    values[i] = checked.get();
    if (checked.get() != args[i]) converted.push_back(std::move(checked));
  }
  if (!self->target_module) return checked_tuple(values, count);
  Ref target = target_of(self);
  if (!target) return nullptr;
  return PyObject_Vectorcall(target.get(), values,
                             static_cast<size_t>(self->positional) | PY_VECTORCALL_ARGUMENTS_OFFSET,
                             self->keyword_names);
}

void dealloc(PyObject* object) {
  auto* self = reinterpret_cast<Forwarder*>(object);
  Py_XDECREF(self->name);
  Py_XDECREF(self->target_module);
  Py_XDECREF(self->target_name);
  Py_XDECREF(self->keyword_names);
  Py_XDECREF(self->rows);
  delete self->parameters;
  PyTypeObject* type = Py_TYPE(object);
  type->tp_free(object);
  Py_DECREF(type);
}

PyObject* repr(PyObject* object) {
  auto* self = reinterpret_cast<Forwarder*>(object);
  if (!self->target_module) return PyUnicode_FromFormat("<checker of %U()>", self->name);
  return PyUnicode_FromFormat("<forwarder of %U() to %U.%U>", self->name, self->target_module,
                              self->target_name);
}

// (target module, target name, parameter rows): what the forwarder calls and checks.
PyObject* get_forwards_to(PyObject* object, void*) {
  auto* self = reinterpret_cast<Forwarder*>(object);
  if (!self->target_module) return PyTuple_Pack(3, Py_None, Py_None, self->rows);
  return PyTuple_Pack(3, self->target_module, self->target_name, self->rows);
}

PyGetSetDef kGetSet[] = {{"__forwards_to__", get_forwards_to, nullptr, nullptr, nullptr},
                         {nullptr, nullptr, nullptr, nullptr, nullptr}};

PyMemberDef kMembers[] = {
    {"__vectorcalloffset__", T_PYSSIZET, static_cast<Py_ssize_t>(offsetof(Forwarder, vectorcall)),
     READONLY, nullptr},
    {nullptr, 0, 0, 0, nullptr}};

PyType_Slot kSlots[] = {{Py_tp_dealloc, reinterpret_cast<void*>(&dealloc)},
                        {Py_tp_repr, reinterpret_cast<void*>(&repr)},
                        {Py_tp_call, reinterpret_cast<void*>(&PyVectorcall_Call)},
                        {Py_tp_getset, kGetSet},
                        {Py_tp_members, kMembers},
                        {0, nullptr}};

PyType_Spec kSpec = {"pavix.pavixcore.api.Forwarder", sizeof(Forwarder), 0,
                     Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_VECTORCALL, kSlots};

// Builds one forwarder from a row: the parameter rows are tuples
// (name, keyword_only, check, expected, accepted). A checker has no target.
nb::object make_forwarder(nb::str name, nb::handle target_module, nb::handle target_name,
                          nb::tuple parameters, bool parenthesised = true) {
  auto owned = std::make_unique<std::vector<Parameter>>();
  Ref keyword_names(PyList_New(0));
  if (!keyword_names) pavix::py::throw_pending();
  Py_ssize_t positional = 0;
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
    long check = PyLong_AsLong(PyTuple_GET_ITEM(row.ptr(), 2));
    if (check == -1 && PyErr_Occurred()) pavix::py::throw_pending();
    if (check < 0 || check > static_cast<long>(Check::document))
      pavix::throw_error(pavix::ErrorCode::unknown_parameter_check);
    parameter.check = static_cast<Check>(check);
    const char* expected = PyUnicode_AsUTF8(PyTuple_GET_ITEM(row.ptr(), 3));
    if (!expected) pavix::py::throw_pending();
    parameter.expected = expected;
    parameter.accepted = Ref::borrow(PyTuple_GET_ITEM(row.ptr(), 4));
    if (parameter.keyword_only) {
      if (PyList_Append(keyword_names.get(), parameter.name.get()) < 0) pavix::py::throw_pending();
    } else {
      if (PyList_GET_SIZE(keyword_names.get()) != 0)
        pavix::throw_error(pavix::ErrorCode::positional_after_keyword_only);
      ++positional;
    }
    owned->push_back(std::move(parameter));
  }
  auto* self = PyObject_New(Forwarder, forwarder_type);
  if (!self) pavix::py::throw_pending();
  self->vectorcall = &call;
  self->name = Py_NewRef(name.ptr());
  self->parenthesised = parenthesised;
  self->target_module = Py_XNewRef(target_module.ptr());
  self->target_name = Py_XNewRef(target_name.ptr());
  self->keyword_names =
      PyList_GET_SIZE(keyword_names.get()) == 0 ? nullptr : PyList_AsTuple(keyword_names.get());
  self->rows = Py_NewRef(parameters.ptr());
  self->parameters = owned.release();
  self->positional = positional;
  return nb::steal(reinterpret_cast<PyObject*>(self));
}

}  // namespace

PAVIX_BINDINGS(api_forwarder) {
  nb::module_ api = m.def_submodule("api", "The public module tree: table-driven forwarders");
  forwarder_type = reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&kSpec));
  if (!forwarder_type) pavix::py::throw_pending();
  api.attr("Forwarder") = nb::steal(reinterpret_cast<PyObject*>(forwarder_type));
  Py_INCREF(forwarder_type);  // kept for the life of the process by the calls above
  api.def(
      "forwarder",
      [](nb::str name, nb::handle target_module, nb::handle target_name, nb::tuple parameters) {
        return make_forwarder(name, target_module, target_name, parameters);
      },
      nb::arg("name"), nb::arg("target_module"), nb::arg("target_name"), nb::arg("parameters"),
      "The checking forwarder of one row of a public module's table.");
  api.def(
      "checker",
      [](nb::str name, nb::tuple parameters, bool parenthesised) {
        return make_forwarder(name, nb::handle(), nb::handle(), parameters, parenthesised);
      },
      nb::arg("name"), nb::arg("parameters"), nb::arg("parenthesised") = true,
      "The checks of one row of a public module's table: returns the checked values as a tuple.\n"
      "With parenthesised false a refused argument is named as \"name: argument 'x': ...\".");
}
