// pavixcore.exporters_xlsx: a stream of row records written as an XLSX workbook, and the
// header-only workbook of a document without units, both into the atomic output's descriptor.
#include <nanobind/nanobind.h>
#include <nanobind/stl/string.h>
#include <nanobind/stl/vector.h>

#include <string>
#include <string_view>
#include <vector>

#include "exporters/xlsx_output.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/text.hpp"

namespace nb = nanobind;

namespace {

using pavix::py::Ref;

std::vector<std::string> texts_of(nb::handle sequence) {
  std::vector<std::string> texts;
  for (nb::handle item : sequence) texts.push_back(pavix::py::utf8_copy(item));
  return texts;
}

// Each record is a dict keyed by the field names; its cells go out in field-name order.
void write_rows(int descriptor, nb::handle fieldnames, bool write_header, nb::handle records) {
  const std::vector<std::string> names = texts_of(fieldnames);
  std::vector<Ref> keys;
  keys.reserve(names.size());
  for (nb::handle name : fieldnames) keys.emplace_back(Ref::borrow(name.ptr()));
  pavix::exporters::XlsxRowWriter writer;
  std::vector<std::string_view> cells(names.size());
  if (write_header) {
    for (std::size_t i = 0; i < names.size(); ++i) cells[i] = names[i];
    writer.add_row(cells);
  }
  Ref iterator(PyObject_GetIter(records.ptr()));
  if (!iterator) throw nb::python_error();
  for (;;) {
    Ref record(PyIter_Next(iterator.get()));
    if (!record) {
      if (PyErr_Occurred()) throw nb::python_error();
      break;
    }
    if (!PyDict_Check(record.get())) throw nb::type_error("an XLSX row record must be a dict");
    for (std::size_t i = 0; i < keys.size(); ++i) {
      PyObject* value = PyDict_GetItemWithError(record.get(), keys[i].get());
      if (value == nullptr) {
        if (PyErr_Occurred()) throw nb::python_error();
        cells[i] = std::string_view();
        continue;
      }
      cells[i] = pavix::py::utf8_view(value);
    }
    writer.add_row(cells);
  }
  nb::gil_scoped_release released;
  writer.finish_into(descriptor);
}

}  // namespace

PAVIX_BINDINGS(exporters_xlsx) {
  nb::module_ sub = m.def_submodule("exporters_xlsx", "XLSX workbooks of the tabular exporter");
  sub.def("write_rows", &write_rows, nb::arg("descriptor"), nb::arg("fieldnames"),
          nb::arg("write_header"), nb::arg("records"));
  sub.def(
      "write_header_only",
      [](int descriptor, nb::handle headers) {
        const std::vector<std::string> texts = texts_of(headers);
        nb::gil_scoped_release released;
        pavix::exporters::write_header_only_xlsx(descriptor, texts);
      },
      nb::arg("descriptor"), nb::arg("headers"));
}
