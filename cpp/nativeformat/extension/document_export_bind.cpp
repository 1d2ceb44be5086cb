// export_base_interchange and export_stream_interchange: a document written as TMX or XLIFF
// by the generic native writer. The document export reads its units with the interpreter lock
// held and writes them in batches with it released; the stream export reads and writes one
// item at a time with the lock held. Documents and units the native writer cannot express give
// None before anything is written, or None after a late decline; the output reaches its target
// only complete, so a late decline leaves the target untouched.
#include <nanobind/nanobind.h>

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "document_reading.hpp"
#include "export_failure.hpp"
#include "export_unit/prepare.hpp"
#include "file_output/buffered_file.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/named_attribute.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/signals.hpp"
#include "pavix/py/text.hpp"
#include "pavix/text/display_quoted.hpp"
#include "placeholder/export_record.hpp"
#include "record_binding/record_extraction.hpp"
#include "xml_output/document_writer.hpp"
#include "xml_output/xml_text.hpp"

namespace nb = nanobind;

namespace {

namespace nf = pavix::nativeformat;
namespace xo = pavix::xml_output;
using pavix::py::Ref;
using pavix::unit::ReaderHeader;

using pavix::py::attribute;

xo::XmlKind parse_format(nb::str output_format) {
  const std::string_view name = pavix::py::utf8_view(output_format);
  if (name == "tmx") return xo::XmlKind::tmx;
  if (name == "xliff") return xo::XmlKind::xliff;
  pavix::throw_error(pavix::ErrorCode::interchange_format_unknown,
                     pavix::text::display_quoted(name));
}

// The unit with its placeholder tokens turned back into their text; a placeholder error is
// a ValueError with its message (the engine throws it as one).
pavix::unit::UnitRecord resolved_record(PyObject* data, std::string_view unit_id) {
  return pavix::placeholder::prepare_export_record(nf::extract_data_record(data), true, unit_id);
}
// Units per batch of the document export: enough to make handing the lock over rare, few
// enough to keep the batch in cache.
constexpr std::size_t kBatchUnits = 256;

// The data type of the first unit ("data_type" extension), else "plaintext".
std::string first_unit_data_type(PyObject* data) {
  Py_ssize_t position = 0;
  PyObject* key = nullptr;
  PyObject* value = nullptr;
  if (!PyDict_Next(data, &position, &key, &value)) return "plaintext";
  Ref held(Py_NewRef(value));
  const nf::TextMap extensions =
      nf::extract_extensions_map(attribute(held.get(), "extensions").get());
  auto it = extensions.find("data_type");
  return it == extensions.end() ? std::string("plaintext") : it->second;
}

nb::object export_base_interchange(nb::handle document, nb::str target_path,
                                   nb::str output_format) {
  const xo::XmlKind kind = parse_format(output_format);
  const std::string path = pavix::py::utf8_copy(target_path);
  const ReaderHeader header = nf::extract_document_header(document.ptr());
  const bool xliff = kind == xo::XmlKind::xliff;
  if (!header.source_locale || header.target_locales.size() > 1) return nb::none();
  if (xliff && !header.target_locale &&
      !(header.target_locales.empty() && pavix::export_unit::is_office_input_format(header))) {
    return nb::none();
  }
  Ref data(nf::document_data_dict(document.ptr()));
  const std::string data_type = xliff ? first_unit_data_type(data.get()) : std::string();
  if (!pavix::export_unit::header_is_xml10_text(header) || !xo::is_xml10_text(data_type)) {
    return nb::none();
  }

  std::optional<pavix::file_output::BufferedFile> file;
  std::optional<xo::XmlDocumentWriter> writer;
  nf::write_step([&] {
    file.emplace(path);
    writer.emplace(*file, kind, header, data_type);
  });
  // Units are read into a batch with the lock held and the batch is written without it. A
  // unit that fails to read or is declined ends the reading, but the units before it are
  // written first: their output errors come first, as when every unit was written as read.
  std::vector<xo::XmlUnit> batch;
  batch.reserve(kBatchUnits);
  auto write_batch = [&] {
    nf::run_export_released([&] {
      for (const xo::XmlUnit& unit : batch) writer->write_unit(unit, true);
    });
    batch.clear();
    // A document's dict is read without running interpreter code: Ctrl-C is looked for here.
    pavix::py::handle_signals();
  };
  const Py_ssize_t size = PyDict_GET_SIZE(data.get());
  Py_ssize_t position = 0;
  std::uint64_t count = 0;
  std::exception_ptr read_failure;
  bool declined = false;
  while (true) {
    try {
      PyObject* key = nullptr;
      PyObject* value = nullptr;
      if (!nf::next_dict_item(data.get(), position, size, key, value)) break;
      Ref key_ref(key);
      Ref value_ref(value);
      std::string unit_id(pavix::py::utf8_view(key));
      auto record = resolved_record(value, unit_id);
      auto unit = pavix::export_unit::prepare_export_unit(std::move(unit_id), std::move(record),
                                                          header, xliff);
      if (!unit || !pavix::export_unit::unit_is_xml10_text(*unit)) {
        declined = true;
        break;
      }
      batch.push_back(std::move(*unit));
    } catch (...) {
      read_failure = std::current_exception();
      break;
    }
    ++count;
    if (batch.size() == kBatchUnits) write_batch();
  }
  write_batch();
  if (read_failure) std::rethrow_exception(read_failure);
  if (declined) return nb::none();
  nf::run_export_released([&] { writer->finish(); });
  return nb::int_(count);
}

// One item of an Office stream: a (unit_id, Data) tuple as a unit and its data type.
std::pair<xo::XmlUnit, std::string> office_item(PyObject* item, const ReaderHeader& header) {
  if (!PyTuple_Check(item) || PyTuple_GET_SIZE(item) != 2) {
    pavix::throw_error(pavix::ErrorCode::office_stream_item_shape);
  }
  std::string unit_id(pavix::py::utf8_view(PyTuple_GET_ITEM(item, 0)));
  pavix::unit::UnitRecord record = resolved_record(PyTuple_GET_ITEM(item, 1), unit_id);
  std::string data_type = "plaintext";
  for (const auto& [key, value] : record.extensions) {
    if (key == "data_type") {
      data_type = value;
      break;
    }
  }
  const std::string quoted = pavix::text::display_quoted(unit_id);
  auto unit =
      pavix::export_unit::prepare_export_unit(std::move(unit_id), std::move(record), header, true);
  if (!unit) {
    pavix::throw_error(pavix::ErrorCode::office_unit_not_representable, quoted);
  }
  if (!pavix::export_unit::unit_is_xml10_text(*unit)) {
    pavix::throw_error(pavix::ErrorCode::office_unit_not_xml10, quoted);
  }
  return {std::move(*unit), std::move(data_type)};
}

nb::object export_stream_interchange(nb::handle document, nb::str target_path,
                                     nb::str output_format) {
  const xo::XmlKind kind = parse_format(output_format);
  const std::string path = pavix::py::utf8_copy(target_path);
  const ReaderHeader header = nf::extract_document_header(document.ptr());
  if (kind == xo::XmlKind::tmx || !pavix::export_unit::is_office_input_format(header) ||
      !header.source_locale || header.target_locales.size() > 1 ||
      (header.target_locales.size() == 1 && !header.target_locale) ||
      !pavix::export_unit::header_is_xml10_text(header)) {
    return nb::none();
  }
  Ref items = attribute(document.ptr(), "items");
  Ref iterator(PyObject_GetIter(items.get()));
  if (!iterator) pavix::py::throw_pending();
  auto next = [&]() -> Ref {
    Ref item(PyIter_Next(iterator.get()));
    if (!item && PyErr_Occurred()) pavix::py::throw_pending();
    return item;
  };
  Ref first = next();
  std::optional<std::pair<xo::XmlUnit, std::string>> first_unit;
  if (first) first_unit = office_item(first.get(), header);
  const std::string data_type = first_unit ? first_unit->second : std::string("plaintext");
  if (!xo::is_xml10_text(data_type)) {
    pavix::throw_error(pavix::ErrorCode::office_datatype_not_xml10);
  }
  std::optional<pavix::file_output::BufferedFile> file;
  std::optional<xo::XmlDocumentWriter> writer;
  nf::write_step([&] {
    file.emplace(path);
    writer.emplace(*file, kind, header, data_type);
  });
  std::uint64_t count = 0;
  if (first_unit) {
    nf::write_step([&] { writer->write_unit(first_unit->first, true); });
    ++count;
    while (Ref item = next()) {
      auto unit = office_item(item.get(), header);
      nf::write_step([&] { writer->write_unit(unit.first, true); });
      ++count;
    }
  }
  nf::write_step([&] { writer->finish(); });
  return nb::int_(count);
}

}  // namespace

PAVIX_BINDINGS(document_export) {
  m.def("export_base_interchange", &export_base_interchange, nb::arg("document"),
        nb::arg("target_path"), nb::arg("output_format"));
  m.def("export_stream_interchange", &export_stream_interchange, nb::arg("document"),
        nb::arg("target_path"), nb::arg("output_format"));
}
