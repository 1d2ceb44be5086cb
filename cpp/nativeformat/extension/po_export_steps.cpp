/*
 * Checks and unpacks what Python hands a streamed PO export. A reading loop calls next_stream_pair
 * per unit, which validates through stream_pair; a write-out polls the function from
 * write_out_check. Both handle signals before calling the check.
 */
#include "po_export_steps.hpp"

#include <tuple>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/signals.hpp"
#include "pavix/text/display_quoted.hpp"
#include "unit/status.hpp"

namespace nb = nanobind;

namespace pavix::nativeformat {

po_output::PluralCategoryIndexes read_category_indexes(
    const std::vector<std::pair<std::string, std::uint32_t>>& pairs) {
  po_output::PluralCategoryIndexes indexes;
  for (const auto& [name, index] : pairs) {
    const std::uint8_t category = unit::parse_plural_category(name);
    // Also bounds the write below; a category given twice keeps its last index.
    if (category >= indexes.size())
      throw_error(ErrorCode::unknown_plural_category, text::display_quoted(name));
    indexes[category] = index;
  }
  return indexes;
}

std::pair<PyObject*, PyObject*> stream_pair(PyObject* item) {
  if (!PyTuple_CheckExact(item) || PyTuple_GET_SIZE(item) != 2 ||
      !PyUnicode_Check(PyTuple_GET_ITEM(item, 0)))
    throw_error(ErrorCode::unit_pair_expected);
  // Borrowed pointers: they hold only while the tuple lives.
  return {PyTuple_GET_ITEM(item, 0), PyTuple_GET_ITEM(item, 1)};
}

bool next_stream_pair(PyObject* iterator, nb::handle check, py::Ref& item, PyObject*& unit_id,
                      PyObject*& data) {
  py::handle_signals();
  item = py::Ref(PyIter_Next(iterator));
  if (!item) {
    // PyIter_Next returns null both at the end and on an error; only the pending exception tells
    // them apart.
    if (PyErr_Occurred()) py::throw_pending();
    return false;
  }
  std::tie(unit_id, data) = stream_pair(item.get());
  if (!check.is_none()) check();
  return true;
}

std::function<void()> write_out_check(nb::handle check) {
  // The handle is captured without a reference, so the caller must keep the check alive.
  return [check] {
    nb::gil_scoped_acquire held;
    py::handle_signals();
    if (!check.is_none()) check();
  };
}

}  // namespace pavix::nativeformat
