// PavixReader: an interchange file streamed in batches of Data objects, as they are or
// projected onto one target locale. Reading and decoding run with the interpreter lock
// released; the objects of a batch are built after it is taken back. An error met after
// some units of a batch is kept and raised by the next batch call, so no unit read is lost.
// The decoded units of a chunk live in a buffer the reader keeps: its capacity serves the
// next chunk, and the records are freed at the start of that chunk, without the lock.
#include <nanobind/nanobind.h>
#include <nanobind/stl/string.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "exclusive_use.hpp"
#include "interchange/file_reader.hpp"
#include "interchange/target_projection.hpp"
#include "limits.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/integers.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/text.hpp"
#include "reader_error_conversion.hpp"
#include "record_binding/data_model.hpp"
#include "record_binding/record_building.hpp"
#include "text_signature.hpp"

namespace nb = nanobind;

namespace {

namespace ix = pavix::interchange;
using pavix::nativeformat::ExclusiveUse;
using pavix::nativeformat::kMaxBatchSize;

constexpr std::uint64_t kChunkUnits = 256;

struct PavixReaderObject {
  std::unique_ptr<ix::InterchangeFileReader> reader;
  pavix::unit::DocumentHeader header;
  std::optional<ix::ReaderError> deferred;
  std::vector<ix::IdentifiedUnit> units;  // the last chunk, until the next one starts
  bool busy = false;
};

void construct(PavixReaderObject* self, nb::handle path) {
  const std::string file(pavix::py::utf8_view(path, "argument 'path': str"));
  auto opened = pavix::py::run_released([&] { return ix::InterchangeFileReader::open(file); });
  if (auto* failure = std::get_if<ix::ReaderError>(&opened)) {
    pavix::nativeformat::reader_error_to_pyerr(std::move(*failure));
  }
  auto reader = std::move(std::get<0>(opened));
  pavix::unit::DocumentHeader header = reader->header();
  new (self) PavixReaderObject{std::move(reader), std::move(header), std::nullopt, {}, false};
}

// Reads into `units` (emptied first) until `size` units are collected (those `keep`
// accepts) or the file ends; the diagnostic that stopped the reading, if any.
template <class Keep>
std::optional<ix::SyntaxDiagnostic> read_units(ix::InterchangeFileReader& reader,
                                               std::vector<ix::IdentifiedUnit>& units,
                                               std::uint64_t size, Keep keep) {
  units.clear();
  while (units.size() < size) {
    ix::UnitRead read = reader.next_unit();
    if (auto* unit = std::get_if<ix::IdentifiedUnit>(&read)) {
      if (keep(unit->first, unit->second)) units.push_back(std::move(*unit));
    } else if (auto* failure = std::get_if<ix::SyntaxDiagnostic>(&read)) {
      return std::move(*failure);
    } else {
      break;
    }
  }
  return std::nullopt;
}

// Appends the (id, Data) pair of each unit to `result`.
void append_pairs(const pavix::nativeformat::DataModelClasses& classes,
                  const std::vector<ix::IdentifiedUnit>& units, PyObject* result) {
  for (const auto& [id, record] : units) {
    pavix::py::Ref data(pavix::nativeformat::build_data_object(classes, record));
    pavix::py::Ref key(PyUnicode_FromStringAndSize(id.data(), static_cast<Py_ssize_t>(id.size())));
    if (!key) pavix::py::throw_pending();
    pavix::py::Ref pair(PyTuple_Pack(2, key.get(), data.get()));
    if (!pair || PyList_Append(result, pair.get()) < 0) pavix::py::throw_pending();
  }
}

// A batch is decoded and built a chunk of units at a time: the records of a chunk are still
// in the processor's cache when their objects are made, and their memory serves the next
// chunk. The lock is released for each chunk's decoding.
template <class Keep>
nb::list read_batch_with(PavixReaderObject& self, nb::handle size, Keep keep) {
  // A negative size is a wrong type, as for the interpreter's unsigned conversion.
  const std::uint64_t batch_size =
      pavix::py::unsigned_int_argument(size, "argument 'batch_size': non-negative int");
  if (batch_size < 1 || batch_size > kMaxBatchSize) {
    pavix::throw_error(pavix::ErrorCode::batch_size_out_of_range, kMaxBatchSize);
  }
  ExclusiveUse use(self.busy);
  if (self.deferred) {
    ix::ReaderError error = std::move(*self.deferred);
    self.deferred.reset();
    self.reader.reset();
    pavix::nativeformat::reader_error_to_pyerr(std::move(error));
  }
  if (!self.reader) pavix::throw_error(pavix::ErrorCode::pavix_reader_closed);
  std::vector<ix::IdentifiedUnit>& units = self.units;
  const auto classes = pavix::nativeformat::load_data_classes();
  nb::list result;
  std::uint64_t collected = 0;
  // A failed build still consumes the whole batch from the file, as a batch decoded in one
  // piece would: the rest is decoded and dropped before the exception goes on.
  auto drop_rest = [&] {
    while (collected < batch_size && !self.deferred) {
      const std::uint64_t want = std::min(batch_size - collected, kChunkUnits);
      auto failure =
          pavix::py::run_released([&] { return read_units(*self.reader, units, want, keep); });
      collected += units.size();
      if (failure) self.deferred = std::move(*failure);
      if (units.size() < want) break;
    }
  };
  while (collected < batch_size) {
    const std::uint64_t want = std::min(batch_size - collected, kChunkUnits);
    std::optional<ix::SyntaxDiagnostic> failure =
        pavix::py::run_released([&] { return read_units(*self.reader, units, want, keep); });
    collected += units.size();
    if (failure) {
      if (collected == 0) {
        self.reader.reset();
        pavix::nativeformat::reader_error_to_pyerr(std::move(*failure));
      }
      self.deferred = std::move(*failure);
    }
    try {
      append_pairs(classes, units, result.ptr());
    } catch (...) {
      drop_rest();
      throw;
    }
    if (self.deferred || units.size() < want) break;
  }
  return result;
}

nb::list read_batch(PavixReaderObject& self, nb::handle batch_size) {
  return read_batch_with(self, batch_size,
                         [](const std::string&, pavix::unit::UnitRecord&) { return true; });
}

nb::list read_target_batch(PavixReaderObject& self, nb::handle locale, nb::handle document_locale,
                           nb::handle include, nb::handle batch_size) {
  if (!PyBool_Check(include.ptr()))
    pavix::py::throw_expected("argument 'include_missing': bool", include.ptr());
  const bool include_missing = include.ptr() == Py_True;
  const std::string wanted(pavix::py::utf8_view(locale, "argument 'locale': str"));
  std::optional<std::string> legacy;
  if (!document_locale.is_none()) {
    legacy = std::string(pavix::py::utf8_view(document_locale, "argument 'document_locale': str"));
  }
  ix::ProjectionOptions options{
      wanted, legacy ? std::optional<std::string_view>(*legacy) : std::nullopt, include_missing};
  return read_batch_with(self, batch_size,
                         [&](const std::string& id, pavix::unit::UnitRecord& unit) {
                           return ix::project_onto_locale(unit, options, id);
                         });
}

void close_reader(PavixReaderObject& self) {
  ExclusiveUse use(self.busy);
  self.reader.reset();
  self.deferred.reset();
  std::vector<ix::IdentifiedUnit>().swap(self.units);
}

const pavix::unit::DocumentHeader& header(const PavixReaderObject& self) {
  pavix::nativeformat::expect_not_in_use(self.busy);
  return self.header;
}

nb::object optional_str(const std::optional<std::string>& text) {
  if (!text) return nb::none();
  return nb::str(text->data(), text->size());
}

nb::list str_list(const std::vector<std::string>& texts) {
  nb::list list;
  for (const auto& text : texts) list.append(nb::str(text.data(), text.size()));
  return list;
}

}  // namespace

PAVIX_BINDINGS(pavix_reader) {
  auto cls =
      nb::class_<PavixReaderObject>(m, "PavixReader")
          .def("__init__", &construct, nb::arg("path").none())
          .def("read_batch", &read_batch, nb::arg("batch_size").none() = 256)
          .def("read_target_batch", &read_target_batch, nb::arg("locale").none(),
               nb::arg("document_locale").none() = nb::none(),
               nb::arg("include_missing").none() = true, nb::arg("batch_size").none() = 256)
          .def("close", &close_reader)
          .def_prop_ro("closed",
                       [](const PavixReaderObject& self) {
                         pavix::nativeformat::expect_not_in_use(self.busy);
                         return !self.reader;
                       })
          .def_prop_ro("source_locale",
                       [](const PavixReaderObject& self) { return header(self).source_locale; })
          .def_prop_ro("target_locale",
                       [](const PavixReaderObject& self) {
                         return optional_str(header(self).target_locale);
                       })
          .def_prop_ro(
              "target_locales",
              [](const PavixReaderObject& self) { return str_list(header(self).target_locales); })
          .def_prop_ro("format_version",
                       [](const PavixReaderObject& self) { return header(self).format_version; })
          .def_prop_ro("export_origin",
                       [](const PavixReaderObject& self) { return header(self).export_origin; })
          .def_prop_ro("export_timestamp",
                       [](const PavixReaderObject& self) { return header(self).export_timestamp; })
          .def_prop_ro("source_language",
                       [](const PavixReaderObject& self) {
                         return optional_str(header(self).source_language);
                       })
          .def_prop_ro("target_language",
                       [](const PavixReaderObject& self) {
                         return optional_str(header(self).target_language);
                       })
          .def_prop_ro(
              "target_languages",
              [](const PavixReaderObject& self) { return str_list(header(self).target_languages); })
          .def_prop_ro("extensions", [](const PavixReaderObject& self) {
            return nb::steal(pavix::nativeformat::string_pairs_to_pydict(header(self).extensions));
          });
  pavix::nativeformat::set_class_signature(cls, "path");
  pavix::nativeformat::set_method_signature(
      cls, "read_batch", "read_batch($self, batch_size=...)\n--\n\n", {"batch_size"});
  pavix::nativeformat::set_method_signature(
      cls, "read_target_batch",
      "read_target_batch($self, locale, document_locale=None, include_missing=True, "
      "batch_size=...)\n--\n\n",
      {"locale", "document_locale", "include_missing", "batch_size"}, 1);
  pavix::nativeformat::set_method_signature(cls, "close", "close($self)\n--\n\n");
}
