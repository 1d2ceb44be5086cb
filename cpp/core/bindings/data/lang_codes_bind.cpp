// Hands the code tables to the module that builds the Language and Locale enumerations.
#include <nanobind/nanobind.h>

#include "data/lang_codes_table.hpp"
#include "pavix/py/binding_registry.hpp"

namespace nb = nanobind;

namespace {

nb::tuple as_pairs(std::span<const pavix::data::CodeDefinition> table) {
  nb::list pairs;
  for (const auto& definition : table)
    pairs.append(nb::make_tuple(definition.name, definition.value));
  return nb::tuple(pairs);
}

}  // namespace

PAVIX_BINDINGS(lang_codes) {
  nb::module_ sub = pavix::bind::submodule(m, "lang_codes", "Language and country code tables");
  sub.def("language_definitions", [] { return as_pairs(pavix::data::language_definitions()); });
  sub.def("country_definitions", [] { return as_pairs(pavix::data::country_definitions()); });
}
