#include "pavix/py/module_attribute.hpp"

namespace pavix::py {

Ref ModuleAttribute::get() const {
  if (!module_) {
    PyObject* module = PyImport_ImportModule(module_name_);
    if (!module) return Ref();
    PyObject* interned = PyUnicode_InternFromString(name_);
    if (!interned) {
      Py_DECREF(module);
      return Ref();
    }
    module_ = module;
    interned_ = interned;
  }
  // The module's own dict first: for a class or value the module defines this is what the
  // attribute lookup finds, without searching the module type first. Anything else (a name
  // the module makes on demand through __getattr__) takes the full lookup.
  if (PyModule_CheckExact(module_)) {
    PyObject* found = PyDict_GetItemWithError(PyModule_GetDict(module_), interned_);
    if (found) return Ref::borrow(found);
    if (PyErr_Occurred()) return Ref();
  }
  return Ref(PyObject_GetAttr(module_, interned_));
}

std::optional<size_t> EnumMembers::Snapshot::index_of(PyObject* value) const {
  for (size_t i = 0; i < members.size(); ++i)
    if (members[i].get() == value) return i;
  return std::nullopt;
}

std::shared_ptr<const EnumMembers::Snapshot> EnumMembers::current() const {
  Ref cls = cls_.get();
  if (!cls) return nullptr;
  if (cached_ && (*cached_)->cls.get() == cls.get()) return *cached_;
  auto snapshot = std::make_shared<Snapshot>();
  snapshot->members.reserve(values_.size());
  for (std::string_view value : values_) {
    Ref text(PyUnicode_FromStringAndSize(value.data(), static_cast<Py_ssize_t>(value.size())));
    if (!text) return nullptr;
    Ref member(PyObject_CallOneArg(cls.get(), text.get()));
    if (!member) return nullptr;
    snapshot->members.push_back(std::move(member));
  }
  snapshot->cls = std::move(cls);
  if (!cached_) cached_ = new std::shared_ptr<const Snapshot>();
  *cached_ = snapshot;
  return snapshot;
}

}  // namespace pavix::py
