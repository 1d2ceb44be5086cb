#include "pavix/py/module_attribute.hpp"

#include "pavix/py/import_module.hpp"

namespace pavix::py {
namespace {

// A number that changes whenever `dict` is changed (the interpreter's version tag, unique
// across all dicts), or 0 where the interpreter keeps none that can be read.
std::uint64_t namespace_stamp(PyObject* dict) {
#if PY_VERSION_HEX < 0x030C0000
  return reinterpret_cast<PyDictObject*>(dict)->ma_version_tag;
#else
  // The tag is deprecated from 3.12 on and no longer a version in later releases: every
  // use looks the attribute up.
  static_cast<void>(dict);
  return 0;
#endif
}

}  // namespace

Ref ModuleAttribute::get() const {
  if (!module_) {
    PyObject* module = import_module(module_name_).release();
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
    PyObject* dict = PyModule_GetDict(module_);
    const std::uint64_t stamp = namespace_stamp(dict);
    // An unchanged dict holds the same value under the name.
    if (stamp != 0 && stamp == stamp_) return Ref::borrow(value_);
    PyObject* found = PyDict_GetItemWithError(dict, interned_);
    if (found) {
      Ref value = Ref::borrow(found);
      // Stamped before the old value is released: releasing it may run interpreter code.
      stamp_ = stamp;
      Py_XSETREF(value_, Py_NewRef(found));
      return value;
    }
    if (PyErr_Occurred()) return Ref();
  }
  return Ref(PyObject_GetAttr(module_, interned_));
}

PyObject* ModuleAttribute::peek() const {
  if (!module_ || stamp_ == 0 || !PyModule_CheckExact(module_)) return nullptr;
  return namespace_stamp(PyModule_GetDict(module_)) == stamp_ ? value_ : nullptr;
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

const EnumMembers::Snapshot* EnumMembers::peek() const {
  PyObject* cls = cls_.peek();
  if (!cls || !cached_ || (*cached_)->cls.get() != cls) return nullptr;
  return cached_->get();
}

}  // namespace pavix::py
