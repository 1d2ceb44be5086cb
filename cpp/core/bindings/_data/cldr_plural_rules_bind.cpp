// The CLDR plural-rule tables as the interpreter sees them: key to tuple of pairs.
#include <nanobind/nanobind.h>

#include "_data/cldr_plural_rules.hpp"
#include "pavix/py/binding_registry.hpp"

namespace nb = nanobind;

namespace {

// Builds a new dict from one C++ plural table on each call, so a caller that changes the result
// leaves later calls unaffected.
nb::dict table_dict(pavix::cldr::PluralTable table) {
  nb::dict entries;
  for (const auto& [key, tuple] : pavix::cldr::plural_table(table)) {
    nb::list pairs;
    for (const auto& [category, condition] : tuple)
      pairs.append(nb::make_tuple(nb::str(category.c_str()), nb::str(condition.c_str())));
    // The list only gathers the pairs in order; the stored tuple is immutable.
    entries[nb::str(key.c_str())] = nb::tuple(pairs);
  }
  return entries;
}

}  // namespace

PAVIX_BINDINGS(cldr_plural_rules) {
  nb::module_ sub = pavix::bind::submodule(m, "cldr_plural_rules", "The CLDR plural-rule tables");
  // The temporary string supplies a NUL-terminated buffer that lives until nb::str has copied it.
  sub.attr("CLDR_VERSION") = nb::str(std::string(pavix::cldr::kCldrVersion).c_str());
  // The table is converted when Python calls this, not at import.
  sub.def("cardinal_rules", [] { return table_dict(pavix::cldr::PluralTable::cardinal); });
  sub.def("ordinal_rules", [] { return table_dict(pavix::cldr::PluralTable::ordinal); });
}
