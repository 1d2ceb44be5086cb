// Reaching the classes and enumeration members of public modules from binding code.
//
// Lookup policy: the module object and the interned attribute name are kept for the life of
// the process; the attribute is read again whenever the module's namespace has changed since
// the last read (any attribute set or deleted), so a class replaced in its module (by a test,
// by a user) is obeyed at once, while a call into an unchanged module costs one comparison
// instead of a dictionary lookup. Enumeration members are cached per class object and
// reloaded when the module holds another class.
#pragma once

#include <Python.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "pavix/py/pyref.hpp"

namespace pavix::py {

// One attribute of one module. Declare instances as statics; they are never destroyed, so no
// interpreter object is released after the interpreter has gone.
class ModuleAttribute {
 public:
  constexpr ModuleAttribute(const char* module, const char* name)
      : module_name_(module), name_(name) {}

  // A strong reference to the attribute's current value, or null with an exception set.
  Ref get() const;

  // The current value (borrowed) when the module's namespace is unchanged since get() last
  // read it, else null; never runs interpreter code and never sets an exception.
  PyObject* peek() const;

  const char* module_name() const { return module_name_; }
  const char* name() const { return name_; }

 private:
  const char* module_name_;
  const char* name_;
  mutable PyObject* module_ = nullptr;    // imported on first use
  mutable PyObject* interned_ = nullptr;  // the interned attribute name
  // The value last read from the module's dict (held) and the dict's stamp at that read;
  // a stamp of 0 is never trusted.
  mutable PyObject* value_ = nullptr;
  mutable std::uint64_t stamp_ = 0;
};

// The members of an enumeration, one per value of a C++ enum in its order. A snapshot holds
// strong references to the class and every member, so it stays valid for as long as it is
// held, even when interpreter code replaces the class meanwhile.
class EnumMembers {
 public:
  struct Snapshot {
    Ref cls;
    std::vector<Ref> members;

    // Member `index` (borrowed from the snapshot).
    PyObject* member(size_t index) const { return members[index].get(); }
    // The position of `value` among the members (by identity), if it is one.
    std::optional<size_t> index_of(PyObject* value) const;
  };

  // `values` are the members' values (texts), in the order of the C++ enum.
  EnumMembers(const char* module, const char* name, std::vector<std::string_view> values)
      : cls_(module, name), values_(std::move(values)) {}

  // The members of the class the module holds now; null with an exception set.
  std::shared_ptr<const Snapshot> current() const;

  // The members current() would give, when they are known without running interpreter code
  // (the module is unchanged since the snapshot was made), else null with no exception set.
  // Borrowed without sharing: valid only until interpreter code runs, which may replace the
  // class and with it the snapshot. For loops that build many records and run none.
  const Snapshot* peek() const;

  const ModuleAttribute& cls() const { return cls_; }

 private:
  ModuleAttribute cls_;
  std::vector<std::string_view> values_;
  // Never destroyed (see ModuleAttribute); replaced when the module holds another class.
  mutable std::shared_ptr<const Snapshot>* cached_ = nullptr;
};

}  // namespace pavix::py
