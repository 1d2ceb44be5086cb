// Each binding file registers one function that adds its names to the extension module.
// The module runs them in name order, after checking them against its own list of what it
// registers (register_listed), so the module file reads as the extension's table of contents.
#pragma once

#include <nanobind/nanobind.h>

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pavix/common/error_table.hpp"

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

// register_all, once the registered names are exactly `listed` (in name order): a binding
// file left off the list, or a listed name no file registers, fails the import naming it.
inline void register_listed(nanobind::module_& m, std::span<const std::string_view> listed) {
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
  for (auto& [name, fn] : all) fn(m);
}

}  // namespace pavix::bind

// Usage: PAVIX_BINDINGS(messages) { auto sub = m.def_submodule("messages"); ... }
#define PAVIX_BINDINGS(name)                                                              \
  static void pavix_bind_##name(nanobind::module_& m);                                    \
  static ::pavix::bind::Registration pavix_registration_##name(#name, pavix_bind_##name); \
  static void pavix_bind_##name(nanobind::module_& m)
