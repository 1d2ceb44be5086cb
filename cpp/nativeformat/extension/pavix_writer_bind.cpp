// PavixWriter: an interchange file written unit by unit. Every argument is converted and the
// header validated before the output exists; the output is staged beside `path` and
// close() moves it into place, so a failed or aborted writer leaves `path` as it was (a pipe
// or device at `path` is written into directly). I/O errors name `path` as their filename.
// A descriptor (an int) in place of the path is a file the caller opened and keeps, such as
// an unnamed spool file: the units go straight into it, and I/O errors carry no filename.
#include <nanobind/nanobind.h>

#include <memory>
#include <optional>
#include <string>

#include "error_conversion.hpp"
#include "exclusive_use.hpp"
#include "interchange/file_writer.hpp"
#include "interchange/target_projection.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/text.hpp"
#include "pavix/py/unencodable_unit.hpp"
#include "record_binding/record_extraction.hpp"
#include "text_signature.hpp"
#include "unit/settled_translations.hpp"

namespace nb = nanobind;

namespace {

using pavix::interchange::InterchangeFileWriter;
using pavix::nativeformat::ExclusiveUse;
using pavix::unit::DocumentHeader;

struct PavixWriterObject {
  std::unique_ptr<InterchangeFileWriter> writer;
  std::optional<std::string> path;  // named by the writer's I/O errors
  bool closed = false;
  bool aborted = false;
  bool busy = false;
};

std::string text_argument(nb::handle value, const char* expected) {
  return std::string(pavix::py::utf8_view(value, expected));
}

std::optional<std::string> optional_text_argument(nb::handle value, const char* expected) {
  if (value.is_none()) return std::nullopt;
  return text_argument(value, expected);
}

void construct(PavixWriterObject* self, nb::handle path, nb::handle source_locale,
               nb::handle target_locale, nb::handle target_locales, nb::handle format_version,
               nb::handle export_origin, nb::handle export_timestamp, nb::handle source_language,
               nb::handle target_language, nb::handle target_languages, nb::handle extensions) {
  std::optional<int> descriptor;
  std::optional<std::string> output;
  if (PyLong_CheckExact(path.ptr())) {
    descriptor = nb::cast<int>(path);
  } else {
    output = text_argument(path, "argument 'path': str");
  }
  DocumentHeader header;
  header.source_locale = text_argument(source_locale, "argument 'source_locale': str");
  header.target_locale = optional_text_argument(target_locale, "argument 'target_locale': str");
  header.target_locales =
      pavix::nativeformat::extract_string_list(target_locales.ptr(), "argument 'target_locales'");
  header.format_version = text_argument(format_version, "argument 'format_version': str");
  header.export_origin = text_argument(export_origin, "argument 'export_origin': str");
  header.export_timestamp = text_argument(export_timestamp, "argument 'export_timestamp': str");
  header.source_language =
      optional_text_argument(source_language, "argument 'source_language': str");
  header.target_language =
      optional_text_argument(target_language, "argument 'target_language': str");
  header.target_languages = pavix::nativeformat::extract_string_list(target_languages.ptr(),
                                                                     "argument 'target_languages'");
  header.extensions = pavix::nativeformat::extract_extensions(extensions.ptr(), "extensions");

  auto opened = pavix::py::run_released([&] {
    return descriptor ? InterchangeFileWriter::open_descriptor(*descriptor, header)
                      : InterchangeFileWriter::open(*output, header);
  });
  if (auto* failure = std::get_if<pavix::failure::WriterError>(&opened)) {
    pavix::nativeformat::raise_writer_error(*failure, output);
  }
  new (self) PavixWriterObject{std::move(std::get<0>(opened)), output};
}

void state_error(const PavixWriterObject& self) {
  pavix::throw_error(self.closed ? pavix::ErrorCode::pavix_writer_closed
                                 : pavix::ErrorCode::pavix_writer_aborted);
}

// `settle_for`: the unit's two translations of a locale are settled first (see
// unit/settled_translations.hpp) for a document of that target locale (none: it has none).
// `name` (None: the unit id) names the unit in a refusal: a spool that files units under
// numbers names them by their own ids.
void write_unit_settled(PavixWriterObject& self, nb::handle unit_id, nb::handle data,
                        const std::optional<std::optional<std::string>>& settle_for,
                        nb::handle name = nb::none()) {
  ExclusiveUse use(self.busy);
  const std::string id = pavix::py::naming_unencodable_unit(
      unit_id.ptr(), [&] { return text_argument(unit_id, "argument 'unit_id': str"); });
  const nb::handle named = name.is_none() ? unit_id : name;
  const std::string shown =
      name.is_none() ? id : text_argument(name, "argument 'name': str or None");
  if (!self.writer || !self.writer->is_open()) state_error(self);
  pavix::unit::UnitRecord record;
  try {
    record = pavix::py::naming_unencodable_unit(
        named.ptr(), [&] { return pavix::nativeformat::extract_data_record(data.ptr()); });
    if (settle_for) {
      const std::optional<std::string>& locale = *settle_for;
      pavix::unit::settle_translations(
          record, locale ? std::optional<std::string_view>(*locale) : std::nullopt, shown);
    }
  } catch (...) {
    pavix::py::run_released([&] { self.writer->abort(); });
    self.aborted = true;
    throw;
  }
  auto failed = pavix::py::run_released([&] { return self.writer->write(id, record); });
  if (failed) {
    self.aborted = true;
    pavix::nativeformat::raise_writer_error(*failed, self.path);
  }
}

void write_unit(PavixWriterObject& self, nb::handle unit_id, nb::handle data) {
  write_unit_settled(self, unit_id, data, std::nullopt);
}

// The streaming target split's spool of the source: what it keeps of a unit no longer tells
// which translation was edited, so its two translations of a locale are settled here.
void write_settled(PavixWriterObject& self, nb::handle unit_id, nb::handle data,
                   nb::handle document_locale, nb::handle name) {
  write_unit_settled(self, unit_id, data,
                     std::optional<std::string>(optional_text_argument(
                         document_locale, "argument 'document_locale': str")),
                     name);
}

// The unit projected onto `locale` (the rule of PavixReader.read_target_batch) and written;
// false when the rule leaves it out. The streaming target split writes its per-locale spool
// files with it, one record extraction per unit and locale, without interpreter copies.
bool write_projected(PavixWriterObject& self, nb::handle unit_id, nb::handle data,
                     nb::handle locale, nb::handle document_locale, bool include_missing) {
  ExclusiveUse use(self.busy);
  const std::string id = pavix::py::naming_unencodable_unit(
      unit_id.ptr(), [&] { return text_argument(unit_id, "argument 'unit_id': str"); });
  const std::string wanted = text_argument(locale, "argument 'locale': str");
  const std::optional<std::string> legacy =
      optional_text_argument(document_locale, "argument 'document_locale': str");
  if (!self.writer || !self.writer->is_open()) state_error(self);
  pavix::unit::UnitRecord record;
  try {
    record = pavix::py::naming_unencodable_unit(
        unit_id.ptr(), [&] { return pavix::nativeformat::extract_data_record(data.ptr()); });
  } catch (...) {
    pavix::py::run_released([&] { self.writer->abort(); });
    self.aborted = true;
    throw;
  }
  const std::optional<std::string_view> document =
      legacy ? std::optional<std::string_view>(*legacy) : std::nullopt;
  try {
    pavix::unit::settle_translations(record, document, id);
  } catch (...) {
    pavix::py::run_released([&] { self.writer->abort(); });
    self.aborted = true;
    throw;
  }
  const pavix::interchange::ProjectionOptions options{wanted, document, include_missing};
  if (!pavix::interchange::project_onto_locale(record, options, id)) return false;
  auto failed = pavix::py::run_released([&] { return self.writer->write(id, record); });
  if (failed) {
    self.aborted = true;
    pavix::nativeformat::raise_writer_error(*failed);
  }
  return true;
}

// The output written out and synced but not published: the interchange exporter's last
// chance to honour a cancellation before the target changes.
void finish_writer(PavixWriterObject& self) {
  ExclusiveUse use(self.busy);
  if (!self.writer || !self.writer->is_open()) state_error(self);
  auto failed = pavix::py::run_released([&] { return self.writer->finish(); });
  if (failed) {
    self.aborted = true;
    pavix::nativeformat::raise_writer_error(*failed, self.path);
  }
}

void close_writer(PavixWriterObject& self) {
  ExclusiveUse use(self.busy);
  if (!self.writer || !self.writer->is_open()) return;
  auto failed = pavix::py::run_released([&] { return self.writer->close(); });
  if (failed) {
    self.aborted = true;
    pavix::nativeformat::raise_writer_error(*failed, self.path);
  }
  self.closed = true;
}

void abort_writer(PavixWriterObject& self) {
  ExclusiveUse use(self.busy);
  if (!self.writer || !self.writer->is_open()) return;
  self.aborted = true;
  auto failed = pavix::py::run_released([&] { return self.writer->abort(); });
  if (failed) pavix::nativeformat::raise_io_error(*failed, self.path);
}

bool is_closed(const PavixWriterObject& self) {
  pavix::nativeformat::expect_not_in_use(self.busy);
  return !self.writer || !self.writer->is_open();
}

}  // namespace

PAVIX_BINDINGS(pavix_writer) {
  auto cls =
      nb::class_<PavixWriterObject>(m, "PavixWriter")
          .def("__init__", &construct, nb::arg("path").none(), nb::arg("source_locale").none(),
               nb::arg("target_locale").none(), nb::arg("target_locales").none(),
               nb::arg("format_version").none(), nb::arg("export_origin").none(),
               nb::arg("export_timestamp").none(), nb::arg("source_language").none(),
               nb::arg("target_language").none(), nb::arg("target_languages").none(),
               nb::arg("extensions").none())
          .def("write", &write_unit, nb::arg("unit_id").none(), nb::arg("data").none())
          .def("_write_projected", &write_projected, nb::arg("unit_id").none(),
               nb::arg("data").none(), nb::arg("locale").none(), nb::arg("document_locale").none(),
               nb::arg("include_missing"))
          .def("_write_settled", &write_settled, nb::arg("unit_id").none(), nb::arg("data").none(),
               nb::arg("document_locale").none(), nb::arg("name").none() = nb::none())
          .def("_finish", &finish_writer)
          .def("close", &close_writer)
          .def("abort", &abort_writer)
          .def_prop_ro("closed", &is_closed);
  pavix::nativeformat::set_class_signature(
      cls,
      "path, source_locale, target_locale, target_locales, format_version, export_origin, "
      "export_timestamp, source_language, target_language, target_languages, extensions");
  pavix::nativeformat::set_method_signature(cls, "write", "write($self, unit_id, data)\n--\n\n",
                                            {"unit_id", "data"}, 2);
  pavix::nativeformat::set_method_signature(cls, "_finish", "_finish($self)\n--\n\n");
  pavix::nativeformat::set_method_signature(cls, "close", "close($self)\n--\n\n");
  pavix::nativeformat::set_method_signature(cls, "abort", "abort($self)\n--\n\n");
}
