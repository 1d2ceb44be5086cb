// Internal entry points over the native unit records, for tests and benchmarks: a batch of
// records held natively, made from data-model objects and turned back into them the way the
// readers and writers do.
#include <nanobind/nanobind.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pavix/py/binding_registry.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/text.hpp"
#include "record_binding/data_model.hpp"
#include "record_binding/record_building.hpp"
#include "record_binding/record_extraction.hpp"
#include "unit/document_header.hpp"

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
  if (batch_size == 0) pavix::throw_error(pavix::ErrorCode::batch_size_not_positive);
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

// A BaseStructure of the batch's units under `unit_ids` (in order; a repeated id keeps its
// first position and takes the later unit), with the metadata read into a DocumentHeader
// first, as a materialising reader holds it.
nb::object document_from_records(const RecordBatch& batch, nb::handle unit_ids,
                                 nb::handle source_locale, nb::handle target_locale,
                                 nb::handle target_locales, nb::handle format_version,
                                 nb::handle export_origin, nb::handle export_timestamp,
                                 nb::handle source_language, nb::handle target_language,
                                 nb::handle target_languages, nb::handle extensions) {
  namespace native = pavix::nativeformat;
  auto optional_text = [](nb::handle value) -> std::optional<std::string> {
    if (value.is_none()) return std::nullopt;
    return pavix::py::utf8_copy(value);
  };
  pavix::unit::DocumentHeader header;
  header.source_locale = pavix::py::utf8_copy(source_locale);
  header.target_locale = optional_text(target_locale);
  header.target_locales = native::extract_string_list(target_locales.ptr(), "target_locales");
  header.format_version = pavix::py::utf8_copy(format_version);
  header.export_origin = pavix::py::utf8_copy(export_origin);
  header.export_timestamp = pavix::py::utf8_copy(export_timestamp);
  header.source_language = optional_text(source_language);
  header.target_language = optional_text(target_language);
  header.target_languages = native::extract_string_list(target_languages.ptr(), "target_languages");
  header.extensions = native::extract_extensions(extensions.ptr(), "extensions");
  const std::vector<std::string> ids = native::extract_string_list(unit_ids.ptr(), "unit_ids");
  if (ids.size() != batch.records.size())
    pavix::throw_error(pavix::ErrorCode::one_unit_id_per_record);

  const auto classes = native::load_data_classes();
  nb::dict data;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    data[pavix::py::to_str(ids[i])] =
        nb::steal(native::build_data_object(classes, batch.records[i]));
  }
  return nb::steal(native::build_document_object(classes, header, data.ptr()));
}

}  // namespace

PAVIX_BINDINGS(records) {
  nb::class_<RecordBatch>(m, "_RecordBatch")
      .def_static("from_units", &records_from_units, nb::arg("units"))
      .def("to_units", &units_from_records, nb::arg("batch_size") = 2048)
      .def("__len__", [](const RecordBatch& batch) { return batch.records.size(); })
      .def("to_document", &document_from_records, nb::arg("unit_ids"), nb::arg("source_locale"),
           nb::arg("target_locale").none(), nb::arg("target_locales"), nb::arg("format_version"),
           nb::arg("export_origin"), nb::arg("export_timestamp"), nb::arg("source_language").none(),
           nb::arg("target_language").none(), nb::arg("target_languages"), nb::arg("extensions"));
}
