#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "limits.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/record.hpp"
#include "pavix/py/type_check.hpp"
#include "record/cycle_collector.hpp"
#include "record/internal.hpp"

namespace pavix::record::detail {

using py::message_text;
using py::Ref;
using py::set_error;

bool ensure_globals() {
  if (g_newobj) return true;
  Ref copyreg(PyImport_ImportModule("copyreg"));
  if (!copyreg) return false;
  g_newobj = PyObject_GetAttrString(copyreg.get(), "__newobj__");
  return g_newobj != nullptr;
}

PyObject* build(const char* module, const RecordDecl& decl, PyObject* ns, PyObject* extras) {
  if (!ensure_globals()) return nullptr;
  if (decl.fields.size() > kMaxFields) {
    set_error(ErrorCode::record_too_many_fields, decl.name, kMaxFields);
    return nullptr;
  }
  // Class objects live for the whole process, like the module that defines them.
  auto* meta = new RecordMeta();
  meta->full_name = std::string(module) + "." + decl.name;
  meta->qualname = decl.name;
  meta->frozen = decl.frozen;
  meta->keeps_note = decl.keeps_note;
  bool seen_default = false;
  for (const FieldDecl& fd : decl.fields) {
    Field field;
    field.name = fd.name;
    field.label = std::string(decl.name) + "." + fd.name;
    field.interned = PyUnicode_InternFromString(fd.name);
    field.deferrable = fd.deferrable;
    if (!field.interned || !resolve_type(field, fd.type, ns) ||
        !resolve_default(field, fd.default_value, ns) || !resolve_enumeration(field))
      return nullptr;
    field.holds_changeable = may_hold_changeable(field);
    if (field.default_kind == DefaultKind::Required) {
      if (seen_default) {
        set_error(ErrorCode::record_required_after_default, decl.name, fd.name);
        return nullptr;
      }
      ++meta->required;
    } else {
      seen_default = true;
    }
    meta->fields.push_back(std::move(field));
  }
  meta->sealed = decl.frozen;
  for (size_t i = 0; i < meta->fields.size(); ++i) {
    const Field& field = meta->fields[i];
    if (field.guarded()) meta->sealed = false;
    const Check check = field.accepts.front().check;
    meta->class_field.push_back(check == Check::Exact || check == Check::Instance);
    if (field.default_kind == DefaultKind::Value)
      meta->fixed_defaults.emplace_back(i, field.default_object);
  }
  // Fields of plain values are slot members, which the interpreter reads on its fastest path;
  // lazily defaulted ones go through a getter that makes the default on first read, and
  // those that can hold a container or a changeable record through one that gives the record
  // back to the collector first (a member hands the value out without any code of ours).
  for (size_t i = 0; i < meta->fields.size(); ++i) {
    const Field& field = meta->fields[i];
    if (field.guarded()) {
      PyGetSetDef getset{};
      getset.name = field.name.c_str();
      getset.get = lazy_get;
      getset.closure = reinterpret_cast<void*>(i);
      meta->getsets.push_back(getset);
      continue;
    }
    PyMemberDef member{};
    member.name = field.name.c_str();
    member.type = T_OBJECT_EX;
    member.offset = static_cast<Py_ssize_t>(offsetof(RecordObject, slots) + i * sizeof(PyObject*));
    member.flags = READONLY;
    meta->members.push_back(member);
  }
  meta->members.push_back(PyMemberDef{});
  meta->getsets.push_back(PyGetSetDef{});

  auto* holder = new RecordType{};
  holder->meta = meta;
  PyTypeObject* type = &holder->type;
  Py_SET_REFCNT(type, 1);
  Py_SET_TYPE(type, &PyType_Type);
  type->tp_name = meta->full_name.c_str();
  type->tp_basicsize = static_cast<Py_ssize_t>(offsetof(RecordObject, slots) +
                                               meta->slot_count() * sizeof(PyObject*));
  type->tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC | Py_TPFLAGS_BASETYPE;
  type->tp_dealloc = record_dealloc;
  type->tp_repr = record_repr;
  type->tp_hash = decl.frozen ? record_hash : PyObject_HashNotImplemented;
  type->tp_setattro = record_setattro;
  type->tp_traverse = record_traverse;
  type->tp_clear = record_clear;
  type->tp_richcompare = record_richcompare;
  type->tp_methods = g_methods;
  type->tp_members = meta->members.data();
  type->tp_getset = meta->getsets.data();
  type->tp_new = record_new;
  type->tp_free = PyObject_GC_Del;
  type->tp_vectorcall = record_vectorcall;
  if (PyType_Ready(type) < 0) return nullptr;
  if (!install_lazy_dataclass_protocol(type, *meta)) return nullptr;
  if (extras && extras != Py_None) {
    if (!PyDict_Check(extras)) {
      py::raise_expected("dict", extras);
      return nullptr;
    }
    if (PyDict_Update(type->tp_dict, extras) < 0) return nullptr;
  }
  PyType_Modified(type);
  return Py_NewRef(reinterpret_cast<PyObject*>(type));
}

std::vector<const RecordTable*>& tables() {
  static std::vector<const RecordTable*> registered;
  return registered;
}

// The classes built from the tables, by "module.name": the last one each module built (held,
// like every record class, for the life of the process).
std::unordered_map<std::string, PyObject*>& built_classes() {
  static auto* built = new std::unordered_map<std::string, PyObject*>();
  return *built;
}

std::string class_key(const char* module, const char* name) {
  return std::string(module) + "." + name;
}

// The map's elements keep their addresses as it grows, so a binding may hold the address.
PyObject* const* kept_class(const char* module, const char* name) {
  auto found = built_classes().find(class_key(module, name));
  return found == built_classes().end() ? nullptr : &found->second;
}

bool has_table_for(const char* module) {
  for (const RecordTable* table : tables())
    if (std::strcmp(table->module, module) == 0) return true;
  return false;
}

// Where the copy of the engine whose tables build `module` holds `module.name`: this copy
// when it has them, else the core extension's, reached through its capsule (a table lives in
// the extension that defines it). Null with no exception when that copy has not built the
// class, null with an exception set when the core extension cannot be reached.
PyObject* const* owning_copy_class(const char* module, const char* name) {
  if (has_table_for(module)) return kept_class(module, name);
  const EngineCalls* engine = owning_engine();
  if (!engine) return nullptr;
  return engine->built_class(module, name);
}

}  // namespace pavix::record::detail
