// The public function: one native callable per row of a forwarding table. A call binds its
// arguments to the row's parameters, checks each one against the parameter's declared type
// before anything else happens (a refused value is named in the error as "f(): argument 'x':
// ..."; a path-like becomes its text and an enumeration's value its member), imports the target
// module (already loaded after the first call) and calls the target with the positional parameters
// by position and the keyword-only ones by keyword, every value exactly as received or defaulted.
//
// The target is looked up in its module on every call, so a module attribute replaced at run
// time (a test's recording double) is the one called. A row whose target is a coroutine
// function gives a public function that `inspect.iscoroutinefunction` recognises: it carries
// the code object of that target, which is what the interpreter's test reads.
#include <nanobind/nanobind.h>
#include <structmember.h>

#include <memory>
#include <string>
#include <vector>

#include "pavix/common/error_table.hpp"
#include "pavix/py/argument_binding.hpp"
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
};

struct Parameter {
  Ref name;
  bool keyword_only = false;
  Ref default_value;  // null: required
  Check check = Check::any;
  std::string expected;  // the "<expected>" of the type error, or the not_text message
  // A class or tuple of classes, or the text "module:Name" of a class read at each check
  // (for classes of modules that the public module must not load when it is imported).
  Ref accepted;
};

struct PublicFunction {
  PyObject_HEAD vectorcallfunc vectorcall;
  PyObject* name;
  PyObject* qualname;
  PyObject* module;
  PyObject* doc;
  PyObject* target_module;
  PyObject* target_name;
  PyObject* keyword_names;  // tuple of the keyword-only names, or null when there are none
  PyObject* code;           // the coroutine code object, or null
  PyObject* rows;           // the parameter rows as the table gave them
  PyObject* signature;      // made on first request, by pavix._api.forwarder_signature
  std::vector<Parameter>* parameters;
  Py_ssize_t positional;
};

PyTypeObject* public_function_type = nullptr;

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
void name_the_argument(PyObject* function, const Parameter& parameter) {
  pavix::py::PendingError error = pavix::py::PendingError::fetch();
  Ref text(error.value ? PyObject_Str(error.value) : nullptr);
  if (!text) {
    error.restore();
    return;
  }
  Ref message(
      PyUnicode_FromFormat("%U(): argument '%U': %U", function, parameter.name.get(), text.get()));
  if (!message) return;
  pavix::py::raise_object(error.type, message.get());
}

// Checks one value; returns the value to forward (the value itself, or what it was turned
// into: a path-like's text, an enumeration member for its value), or null with the error set.
Ref checked_value(const Parameter& parameter, PyObject* value) {
  switch (parameter.check) {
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
    case Check::member: {
      Ref cls = resolve_class(parameter);
      if (!cls) return {};
      int ok = PyObject_IsInstance(value, cls.get());
      if (ok < 0) return {};
      if (ok) return Ref::borrow(value);
      // A plain text names a member by its value, as the enumeration's own call does.
      if (PyUnicode_CheckExact(value)) return Ref(PyObject_CallOneArg(cls.get(), value));
      break;
    }
    case Check::instance_or_none:
      if (value == Py_None) return Ref::borrow(value);
      [[fallthrough]];
    case Check::instance: {
      Ref cls = resolve_class(parameter);
      if (!cls) return {};
      int ok = PyObject_IsInstance(value, cls.get());
      if (ok < 0) return {};
      if (ok) return Ref::borrow(value);
      break;
    }
  }
  pavix::py::raise_expected(parameter.expected.c_str(), value);
  return {};
}

Ref target_of(PublicFunction* self) {
  Ref module(PyImport_GetModule(self->target_module));
  if (!module) {
    if (PyErr_Occurred()) return {};
    module = Ref(PyImport_Import(self->target_module));
    if (!module) return {};
  }
  return Ref(PyObject_GetAttr(module.get(), self->target_name));
}

PyObject* call(PyObject* callable, PyObject* const* args, size_t nargsf, PyObject* kwnames) {
  auto* self = reinterpret_cast<PublicFunction*>(callable);
  const std::vector<Parameter>& parameters = *self->parameters;
  const Py_ssize_t count = static_cast<Py_ssize_t>(parameters.size());
  const Py_ssize_t given = PyVectorcall_NARGS(nargsf);
  // One slot in front of the values, so the target call may use it (ARGUMENTS_OFFSET).
  std::vector<PyObject*> slots(static_cast<size_t>(count) + 1, nullptr);
  PyObject** values = slots.data() + 1;
  auto name_at = [&](Py_ssize_t i) { return parameters[static_cast<size_t>(i)].name.get(); };
  if (!pavix::py::bind_call_arguments(self->name, count, self->positional, name_at, args, given,
                                      kwnames, values))
    return nullptr;
  for (Py_ssize_t i = 0; i < count; ++i) {
    const Parameter& parameter = parameters[static_cast<size_t>(i)];
    if (values[i]) continue;
    if (!parameter.default_value) {
      pavix::py::raise_missing_argument(self->name, parameter.name.get());
      return nullptr;
    }
    values[i] = parameter.default_value.get();
  }
  // Values a check turned into another object, kept alive until the target returns.
  std::vector<Ref> converted;
  for (Py_ssize_t i = 0; i < count; ++i) {
    const Parameter& parameter = parameters[static_cast<size_t>(i)];
    Ref checked = checked_value(parameter, values[i]);
    if (!checked) {
      name_the_argument(self->name, parameter);
      return nullptr;
    }
    if (checked.get() != values[i]) {
      values[i] = checked.get();
      converted.push_back(std::move(checked));
    }
  }
  Ref target = target_of(self);
  if (!target) return nullptr;
  return PyObject_Vectorcall(target.get(), values,
                             static_cast<size_t>(self->positional) | PY_VECTORCALL_ARGUMENTS_OFFSET,
                             self->keyword_names);
}

void dealloc(PyObject* object) {
  auto* self = reinterpret_cast<PublicFunction*>(object);
  Py_XDECREF(self->name);
  Py_XDECREF(self->qualname);
  Py_XDECREF(self->module);
  Py_XDECREF(self->doc);
  Py_XDECREF(self->target_module);
  Py_XDECREF(self->target_name);
  Py_XDECREF(self->keyword_names);
  Py_XDECREF(self->code);
  Py_XDECREF(self->rows);
  Py_XDECREF(self->signature);
  delete self->parameters;
  PyTypeObject* type = Py_TYPE(object);
  type->tp_free(object);
  Py_DECREF(type);
}

PyObject* repr(PyObject* object) {
  auto* self = reinterpret_cast<PublicFunction*>(object);
  return PyUnicode_FromFormat("<function %U.%U>", self->module, self->qualname);
}

PyObject* get_name(PyObject* object, void*) {
  return Py_NewRef(reinterpret_cast<PublicFunction*>(object)->name);
}
PyObject* get_qualname(PyObject* object, void*) {
  return Py_NewRef(reinterpret_cast<PublicFunction*>(object)->qualname);
}
PyObject* get_module(PyObject* object, void*) {
  return Py_NewRef(reinterpret_cast<PublicFunction*>(object)->module);
}
PyObject* get_doc(PyObject* object, void*) {
  return Py_NewRef(reinterpret_cast<PublicFunction*>(object)->doc);
}

PyObject* get_code(PyObject* object, void*) {
  auto* self = reinterpret_cast<PublicFunction*>(object);
  if (!self->code) {
    pavix::py::set_error(pavix::ErrorCode::function_without_code);
    return nullptr;
  }
  return Py_NewRef(self->code);
}

// The defaults of the positional parameters that have one, as a function keeps them.
PyObject* get_defaults(PyObject* object, void*) {
  auto* self = reinterpret_cast<PublicFunction*>(object);
  Ref defaults(PyList_New(0));
  if (!defaults) return nullptr;
  for (Py_ssize_t i = 0; i < self->positional; ++i) {
    const Parameter& parameter = (*self->parameters)[static_cast<size_t>(i)];
    if (parameter.default_value && PyList_Append(defaults.get(), parameter.default_value.get()) < 0)
      return nullptr;
  }
  if (PyList_GET_SIZE(defaults.get()) == 0) Py_RETURN_NONE;
  return PyList_AsTuple(defaults.get());
}

PyObject* get_kwdefaults(PyObject* object, void*) {
  auto* self = reinterpret_cast<PublicFunction*>(object);
  Ref defaults(PyDict_New());
  if (!defaults) return nullptr;
  for (const Parameter& parameter : *self->parameters) {
    if (parameter.keyword_only && parameter.default_value &&
        PyDict_SetItem(defaults.get(), parameter.name.get(), parameter.default_value.get()) < 0)
      return nullptr;
  }
  if (PyDict_GET_SIZE(defaults.get()) == 0) Py_RETURN_NONE;
  return defaults.release();
}

// (target module, target name, parameter rows): what the signature is made from.
PyObject* get_forwards_to(PyObject* object, void*) {
  auto* self = reinterpret_cast<PublicFunction*>(object);
  return PyTuple_Pack(3, self->target_module, self->target_name, self->rows);
}

// The signature comes from the table's rows (names, kinds, defaults, the checked types) and
// the target's annotations, through the package's own helper, so it cannot drift from what
// the call accepts.
PyObject* get_signature(PyObject* object, void*) {
  auto* self = reinterpret_cast<PublicFunction*>(object);
  if (self->signature) return Py_NewRef(self->signature);
  Ref api(PyImport_ImportModule("pavix._api"));
  if (!api) return nullptr;
  Ref make(PyObject_GetAttrString(api.get(), "forwarder_signature"));
  if (!make) return nullptr;
  PyObject* signature = PyObject_CallOneArg(make.get(), object);
  if (!signature) return nullptr;
  self->signature = signature;
  return Py_NewRef(signature);
}

// Fetched through a class or an instance, a public function stays itself, as a builtin does.
// Having a __get__ also makes `inspect.isroutine` true, so `help` shows the signature.
PyObject* descr_get(PyObject* self, PyObject*, PyObject*) {
  return Py_NewRef(self);
}

PyGetSetDef kGetSet[] = {{"__name__", get_name, nullptr, nullptr, nullptr},
                         {"__qualname__", get_qualname, nullptr, nullptr, nullptr},
                         {"__module__", get_module, nullptr, nullptr, nullptr},
                         {"__doc__", get_doc, nullptr, nullptr, nullptr},
                         {"__code__", get_code, nullptr, nullptr, nullptr},
                         {"__defaults__", get_defaults, nullptr, nullptr, nullptr},
                         {"__kwdefaults__", get_kwdefaults, nullptr, nullptr, nullptr},
                         {"__signature__", get_signature, nullptr, nullptr, nullptr},
                         {"__forwards_to__", get_forwards_to, nullptr, nullptr, nullptr},
                         {nullptr, nullptr, nullptr, nullptr, nullptr}};

PyMemberDef kMembers[] = {
    {"__vectorcalloffset__", T_PYSSIZET,
     static_cast<Py_ssize_t>(offsetof(PublicFunction, vectorcall)), READONLY, nullptr},
    {nullptr, 0, 0, 0, nullptr}};

PyType_Slot kSlots[] = {{Py_tp_dealloc, reinterpret_cast<void*>(&dealloc)},
                        {Py_tp_repr, reinterpret_cast<void*>(&repr)},
                        {Py_tp_descr_get, reinterpret_cast<void*>(&descr_get)},
                        {Py_tp_call, reinterpret_cast<void*>(&PyVectorcall_Call)},
                        {Py_tp_getset, kGetSet},
                        {Py_tp_members, kMembers},
                        {0, nullptr}};

PyType_Spec kSpec = {"pavix.pavixcore.api.PublicFunction", sizeof(PublicFunction), 0,
                     Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_VECTORCALL, kSlots};

// Builds one public function from a row: the parameter rows are tuples
// (name, keyword_only, default or REQUIRED, check, expected, accepted).
nb::object make_public_function(nb::str name, nb::str qualname, nb::str module, nb::handle doc,
                                nb::str target_module, nb::str target_name, nb::tuple parameters,
                                nb::handle required, nb::handle code) {
  auto owned = std::make_unique<std::vector<Parameter>>();
  Ref keyword_names(PyList_New(0));
  if (!keyword_names) pavix::py::throw_pending();
  Py_ssize_t positional = 0;
  for (nb::handle row : parameters) {
    if (!PyTuple_Check(row.ptr()) || PyTuple_GET_SIZE(row.ptr()) != 6) {
      pavix::py::throw_expected("tuple of 6 items", row.ptr());
    }
    Parameter parameter;
    parameter.name = Ref::borrow(PyTuple_GET_ITEM(row.ptr(), 0));
    if (!PyUnicode_Check(parameter.name.get())) {
      pavix::py::throw_expected("str", parameter.name.get());
    }
    PyUnicode_InternInPlace(reinterpret_cast<PyObject**>(&parameter.name));
    parameter.keyword_only = PyObject_IsTrue(PyTuple_GET_ITEM(row.ptr(), 1)) == 1;
    PyObject* default_value = PyTuple_GET_ITEM(row.ptr(), 2);
    if (default_value != required.ptr()) parameter.default_value = Ref::borrow(default_value);
    long check = PyLong_AsLong(PyTuple_GET_ITEM(row.ptr(), 3));
    if (check == -1 && PyErr_Occurred()) pavix::py::throw_pending();
    if (check < 0 || check > static_cast<long>(Check::member))
      pavix::throw_error(pavix::ErrorCode::unknown_parameter_check);
    parameter.check = static_cast<Check>(check);
    const char* expected = PyUnicode_AsUTF8(PyTuple_GET_ITEM(row.ptr(), 4));
    if (!expected) pavix::py::throw_pending();
    parameter.expected = expected;
    parameter.accepted = Ref::borrow(PyTuple_GET_ITEM(row.ptr(), 5));
    if (parameter.keyword_only) {
      if (PyList_Append(keyword_names.get(), parameter.name.get()) < 0) pavix::py::throw_pending();
    } else {
      if (PyList_GET_SIZE(keyword_names.get()) != 0)
        pavix::throw_error(pavix::ErrorCode::positional_after_keyword_only);
      ++positional;
    }
    owned->push_back(std::move(parameter));
  }
  if (!code.is_none() && !PyCode_Check(code.ptr())) {
    pavix::py::throw_expected("code", code.ptr());
  }
  auto* self = PyObject_New(PublicFunction, public_function_type);
  if (!self) pavix::py::throw_pending();
  self->vectorcall = &call;
  self->name = Py_NewRef(name.ptr());
  self->qualname = Py_NewRef(qualname.ptr());
  self->module = Py_NewRef(module.ptr());
  self->doc = Py_NewRef(doc.ptr());
  self->target_module = Py_NewRef(target_module.ptr());
  self->target_name = Py_NewRef(target_name.ptr());
  self->keyword_names =
      PyList_GET_SIZE(keyword_names.get()) == 0 ? nullptr : PyList_AsTuple(keyword_names.get());
  self->code = code.is_none() ? nullptr : Py_NewRef(code.ptr());
  self->rows = Py_NewRef(parameters.ptr());
  self->signature = nullptr;
  self->parameters = owned.release();
  self->positional = positional;
  return nb::steal(reinterpret_cast<PyObject*>(self));
}

}  // namespace

PAVIX_BINDINGS(api_public_function) {
  nb::module_ api = m.def_submodule("api", "The public module tree: table-driven forwarders");
  public_function_type = reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&kSpec));
  if (!public_function_type) pavix::py::throw_pending();
  api.attr("PublicFunction") = nb::steal(reinterpret_cast<PyObject*>(public_function_type));
  Py_INCREF(public_function_type);  // kept for the life of the process by the calls above
  api.def("public_function", &make_public_function, nb::arg("name"), nb::arg("qualname"),
          nb::arg("module"), nb::arg("doc").none(), nb::arg("target_module"),
          nb::arg("target_name"), nb::arg("parameters"), nb::arg("required").none(),
          nb::arg("code").none(), "A native forwarder for one row of a public module's table.");
}
