// Each binding file registers one function that adds its names to the extension module,
// so adding a subsystem never touches a central list. Functions run in name order.
#pragma once

#include <nanobind/nanobind.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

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

}  // namespace pavix::bind

// Usage: PAVIX_BINDINGS(messages) { auto sub = m.def_submodule("messages"); ... }
#define PAVIX_BINDINGS(name)                                                              \
  static void pavix_bind_##name(nanobind::module_& m);                                    \
  static ::pavix::bind::Registration pavix_registration_##name(#name, pavix_bind_##name); \
  static void pavix_bind_##name(nanobind::module_& m)
