// Each binding file registers one function that adds its names to the extension module.
// The module runs them in name order, after checking them against its own list of what it
// registers (register_listed), so the module file reads as the extension's table of contents.
#pragma once

#include <nanobind/nanobind.h>

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pavix/common/error_table.hpp"
#include "pavix/py/error_translation.hpp"

namespace pavix::bind {

using Registrar = void (*)(nanobind::module_&);

inline std::vector<std::pair<std::string, Registrar>>& registrars() {
  static std::vector<std::pair<std::string, Registrar>> all;
  return all;
}

struct Registration {
  Registration(const char* name, Registrar fn) { registrars().emplace_back(name, fn); }
};

inline void register_all(nanobind::module_& m) {
  auto& all = registrars();
  std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [name, fn] : all) fn(m);
}

// Fails the import naming a binding file left off `listed` (the names in name order), or a
// listed name no file registers.
inline void check_listed(std::span<const std::string_view> listed) {
  auto& all = registrars();
  std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string_view> registered;
  for (const auto& entry : all) registered.push_back(entry.first);
  for (std::string_view name : registered) {
    if (!std::binary_search(listed.begin(), listed.end(), name))
      throw_error(ErrorCode::binding_not_listed, name);
  }
  for (std::string_view name : listed) {
    if (!std::binary_search(registered.begin(), registered.end(), name))
      throw_error(ErrorCode::listed_binding_not_registered, name);
  }
}

// register_all, once the registered names are exactly `listed` (check_listed).
inline void register_listed(nanobind::module_& m, std::span<const std::string_view> listed) {
  check_listed(listed);
  for (auto& [name, fn] : registrars()) fn(m);
}

namespace detail {

// The bindings of the deferred submodules (register_listed below) until they run.
struct DeferredBindings {
  PyObject* module = nullptr;
  std::vector<std::pair<std::string_view, Registrar>> pending;  // by binding name
  std::vector<PyObject*> submodules;
  std::vector<std::string_view> submodule_names;  // beside `submodules`
  // Beside `submodules`: the one binding that fills it alone ("" for one that waits for them
  // all), and whether its __getattr__ is still in place.
  std::vector<std::string_view> own_binding;
  std::vector<bool> waiting;
};

// Takes the __getattr__ of the deferred submodule `index` away, so that its lookups are the
// module's own; false with the interpreter's error set when that fails.
inline bool stop_waiting(DeferredBindings& state, size_t index) {
  if (!state.waiting[index]) return true;
  state.waiting[index] = false;
  return PyDict_DelItemString(PyModule_GetDict(state.submodules[index]), "__getattr__") == 0;
}

// The pending bindings that `submodule_index`'s first lookup runs: its own binding, or every
// one pending for a submodule without one (after every waiting submodule stopped waiting).
inline std::vector<Registrar> take_pending(DeferredBindings& state, size_t submodule_index) {
  std::vector<Registrar> taken;
  const std::string_view own = state.own_binding[submodule_index];
  for (auto entry = state.pending.begin(); entry != state.pending.end();) {
    if (own.empty() || entry->first == own) {
      taken.push_back(entry->second);
      entry = state.pending.erase(entry);
    } else {
      ++entry;
    }
  }
  return taken;
}

inline DeferredBindings& deferred_bindings() {
  static DeferredBindings state;
  return state;
}

// The __getattr__ of a deferred submodule (bound to it): runs its own binding, or for one
// without every pending binding, then looks `name` up again.
inline PyObject* fill_deferred_submodules(PyObject* submodule, PyObject* name) {
  Py_ssize_t size = 0;
  const char* text = PyUnicode_AsUTF8AndSize(name, &size);
  if (!text) return nullptr;
  // The import system asks every module it imports from for names of the interpreter's own
  // (`__path__`), and tools ask for `__all__`; no binding binds those, so none runs for them.
  const std::string_view view(text, static_cast<size_t>(size));
  if (view.size() > 4 && view.starts_with("__") && view.ends_with("__")) {
    PyErr_SetObject(PyExc_AttributeError, name);
    return nullptr;
  }
  DeferredBindings& state = deferred_bindings();
  const auto found = std::find(state.submodules.begin(), state.submodules.end(), submodule);
  const auto index = static_cast<size_t>(found - state.submodules.begin());
  // Gone before the bindings run, so that their lookups are the modules' own.
  const bool alone = !state.own_binding[index].empty();
  for (size_t each = 0; each < state.submodules.size(); ++each) {
    if ((each == index || !alone) && !stop_waiting(state, each)) return nullptr;
  }
  try {
    nanobind::module_ target = nanobind::borrow<nanobind::module_>(state.module);
    for (Registrar fn : take_pending(state, index)) fn(target);
  } catch (...) {
    pavix::py::translate_current_exception();
    return nullptr;
  }
  return PyObject_GetAttr(submodule, name);  // the interpreter's own error when not bound
}

inline PyMethodDef fill_deferred_method = {"__getattr__", fill_deferred_submodules, METH_O,
                                           nullptr};

}  // namespace detail

// register_listed, but only the bindings named in `at_import` (in name order) run now: an
// import that reaches few of them does not pay for building every class and function of the
// rest. The submodules the others define, `deferred_submodules`, are made now, empty, so that
// the module and the import system (`import pavix.pavixcore.db`) find them as before; the
// first lookup of a name one of them does not hold runs every other binding, together and in
// name order (one may hand out objects of a class another binds), and they fill the same
// module objects. From then on they are ordinary modules. A submodule named in `own_bindings`
// (pairs of a submodule and the one binding that fills it, whose classes and functions hand
// out no object of a class another deferred binding makes) is filled alone by its binding at
// its first lookup, so that a first read of a small file pays for its own bindings only.
inline void register_listed(
    nanobind::module_& m, std::span<const std::string_view> listed,
    std::span<const std::string_view> at_import, std::span<const char* const> deferred_submodules,
    std::span<const std::pair<std::string_view, std::string_view>> own_bindings) {
  check_listed(listed);
  detail::DeferredBindings& state = detail::deferred_bindings();
  state.module = m.ptr();
  for (auto& [name, fn] : registrars()) {
    if (std::binary_search(at_import.begin(), at_import.end(), name))
      fn(m);
    else
      state.pending.emplace_back(name, fn);
  }
  for (const char* name : deferred_submodules) {
    nanobind::module_ submodule = m.def_submodule(name);
    PyObject* fill = PyCFunction_NewEx(&detail::fill_deferred_method, submodule.ptr(), nullptr);
    if (!fill) pavix::py::throw_pending();
    // The reference is kept for the process: the module's lookup calls __getattr__ through a
    // borrowed one, which the deletion in fill_deferred_submodules would leave dangling.
    if (PyObject_SetAttrString(submodule.ptr(), "__getattr__", fill) < 0)
      pavix::py::throw_pending();
    state.submodules.push_back(submodule.ptr());
    state.submodule_names.emplace_back(name);
    const auto own = std::find_if(own_bindings.begin(), own_bindings.end(),
                                  [&](const auto& pair) { return pair.first == name; });
    state.own_binding.push_back(own == own_bindings.end() ? std::string_view{} : own->second);
    state.waiting.push_back(true);
  }
}

// The submodule `name` of `m`, for a binding to fill: the deferred submodule of that name when
// `m` has one, else nanobind's def_submodule. The deferred bindings fill the module objects
// made at import, which callers may hold; def_submodule finds a submodule through
// sys.modules, and where the interpreter no longer lists it there (at shutdown, or once a
// caller removed it) it would make and fill a new module, leaving the held one empty.
inline nanobind::module_ submodule(nanobind::module_& m, const char* name, const char* doc) {
  const detail::DeferredBindings& state = detail::deferred_bindings();
  if (m.ptr() == state.module) {
    for (size_t i = 0; i < state.submodules.size(); ++i) {
      if (state.submodule_names[i] != name) continue;
      auto found = nanobind::borrow<nanobind::module_>(state.submodules[i]);
      if (doc) found.attr("__doc__") = nanobind::str(doc);
      return found;
    }
  }
  return m.def_submodule(name, doc);
}

}  // namespace pavix::bind

// Usage: PAVIX_BINDINGS(messages) { auto sub = pavix::bind::submodule(m, "messages", "..."); }
#define PAVIX_BINDINGS(name)                                                              \
  static void pavix_bind_##name(nanobind::module_& m);                                    \
  static ::pavix::bind::Registration pavix_registration_##name(#name, pavix_bind_##name); \
  static void pavix_bind_##name(nanobind::module_& m)
