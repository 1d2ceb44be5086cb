// Internal entry points over the native unit records, for tests and benchmarks: a batch of
// records held natively, made from data-model objects and turned back into them the way the
// readers and writers do.
#include <nanobind/nanobind.h>

#include <utility>
#include <vector>

#include "data_model.hpp"
#include "pavix/py/binding_registry.hpp"
#include "record_building.hpp"
#include "record_extraction.hpp"

namespace nb = nanobind;

namespace {

using pavix::nativeformat::UnitRecord;

struct RecordBatch {
  std::vector<UnitRecord> records;
};

RecordBatch records_from_units(nb::iterable units) {
  RecordBatch batch;
  if (PyList_Check(units.ptr())) batch.records.reserve(PyList_GET_SIZE(units.ptr()));
  for (nb::handle unit : units) {
    batch.records.push_back(pavix::nativeformat::extract_data_record(unit.ptr()));
  }
  return batch;
}

// A list of Data, the classes looked up once per `batch_size` units as a reader's batch does.
nb::list units_from_records(const RecordBatch& batch, std::size_t batch_size) {
  if (batch_size == 0) throw nb::value_error("batch_size must be positive");
  const std::size_t count = batch.records.size();
  nb::list out = nb::steal<nb::list>(PyList_New(static_cast<Py_ssize_t>(count)));
  for (std::size_t start = 0; start < count; start += batch_size) {
    const auto classes = pavix::nativeformat::load_data_classes();
    const std::size_t end = std::min(count, start + batch_size);
    for (std::size_t i = start; i < end; ++i) {
      PyObject* unit = pavix::nativeformat::build_data_object(classes, batch.records[i]);
      PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(i), unit);
    }
  }
  return out;
}

}  // namespace

PAVIX_BINDINGS(records) {
  nb::class_<RecordBatch>(m, "_RecordBatch")
      .def_static("from_units", &records_from_units, nb::arg("units"))
      .def("to_units", &units_from_records, nb::arg("batch_size") = 2048)
      .def("__len__", [](const RecordBatch& batch) { return batch.records.size(); });
}
