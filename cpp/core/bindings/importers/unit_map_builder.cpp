/*
 * Settles where a built unit goes: its tags are rendered first if asked for, then a merge by
 * identity is tried, and what remains is stored or merged by id.
 */
#include "bindings/importers/unit_map_builder.hpp"

#include "pavix/py/checked.hpp"
#include "pavix/py/unit_map.hpp"

namespace pavix::importers::bindings {

UnitMapBuilder::UnitMapBuilder(nb::handle options, nb::handle native_syntax, nb::handle bar)
    : projection_(parsers::bindings::read_projection(options, native_syntax)),
      placeholders_(options),
      units_(pavix::py::checked(pavix::py::new_unit_map())),
      bar_(bar) {}

bool UnitMapBuilder::may_carry_identity(const unit::UnitRecord& record) {
  for (const auto& [key, value] : record.extensions)
    if (key == "unit_id" && !value.empty()) return true;
  return false;
}

void UnitMapBuilder::put(PyObject* id, PyObject* data, bool identity) {
  if (projection_.include_tags) parsers::bindings::render_if_tagged(data, projection_.rendering);
  // True means an earlier copy has taken in the Data, so nothing is stored under `id`.
  if (identity && identities_.merge_or_register(units_, id, data)) return;
  insert_or_merge(units_, id, data);
}

}  // namespace pavix::importers::bindings
