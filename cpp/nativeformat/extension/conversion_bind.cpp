// convert_interchange and materialize_interchange: whole-file fast paths between PO, TMX and
// XLIFF. Arguments are checked and copied with the interpreter lock held; every file step
// runs without it; a conversion builds no interpreter object at all, a materialisation
// builds the Data objects of each batch of 256 records once the lock is back. Both return
// None for inputs they decline, so the package can fall back to its own readers and writers.
#include <nanobind/nanobind.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "conversion/convert.hpp"
#include "conversion/input_failure.hpp"
#include "conversion/materialize.hpp"
#include "conversion/parsed_unit_record.hpp"
#include "conversion/reader_header_mapping.hpp"
#include "export_failure.hpp"
#include "file_output/output_failure.hpp"
#include "gettext_plural_forms.hpp"
#include "interchange_error.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/progress_bar.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/signals.hpp"
#include "pavix/py/text.hpp"
#include "pavix/py/unit_map.hpp"
#include "pavix/text/display_quoted.hpp"
#include "record_binding/data_model.hpp"
#include "record_binding/record_building.hpp"
#include "record_binding/unit_placeholder_projector.hpp"
#include "record_units.hpp"
#include "tmx_xliff/record_reader.hpp"
#include "tmx_xliff/vocabulary.hpp"
#include "xliff/po_header_notes.hpp"

namespace nb = nanobind;

namespace {

namespace nf = pavix::nativeformat;
namespace cv = pavix::conversion;
using pavix::py::Ref;
using pavix::tmx_xliff::Format;
using pavix::tmx_xliff::Mode;

constexpr std::size_t kBatchRecords = 256;

std::string text_argument(nb::handle value, const char* expected) {
  pavix::py::expect_str(value, expected);
  return pavix::py::utf8_copy(value);
}

std::optional<std::string> optional_text_argument(nb::handle value, const char* expected) {
  if (value.is_none()) return std::nullopt;
  return text_argument(value, expected);
}

// Runs file work without the lock; an input failure is a plain OSError with its text, an
// output file failure too, every other engine error goes through the common translation.
template <class Call>
auto run_file_work(Call&& call) {
  try {
    return pavix::py::run_released(std::forward<Call>(call));
  } catch (const pavix::file_output::OutputFailure& failure) {
    pavix::nativeformat::raise_output_failure(failure);
  } catch (const pavix::OSError&) {
    nf::raise_interchange_error(std::current_exception());
  }
}

nb::object convert_interchange(nb::handle source_path, nb::handle target_path,
                               nb::handle input_format, nb::handle output_format,
                               nb::handle source_language, nb::handle target_language,
                               nb::handle mode, nb::handle copy_if_same) {
  cv::ConversionRequest request;
  request.source_path = text_argument(source_path, "source_path: str");
  request.target_path = text_argument(target_path, "target_path: str");
  request.input_format = text_argument(input_format, "input_format: str");
  request.output_format = text_argument(output_format, "output_format: str");
  request.source_language = optional_text_argument(source_language, "source_language: str");
  request.target_language = optional_text_argument(target_language, "target_language: str");
  request.mode = text_argument(mode, "mode: str");
  if (!PyBool_Check(copy_if_same.ptr())) {
    pavix::py::throw_expected("copy_if_same: bool", copy_if_same.ptr());
  }
  request.copy_if_same = copy_if_same.ptr() == Py_True;
  cv::check_conversion_request(request);
  std::optional<std::uint64_t> count;
  try {
    count = run_file_work([&] { return cv::convert_interchange(request); });
  } catch (const cv::InputFailure& failure) {
    nf::raise_interchange_error(failure.error, request.source_path, failure.where);
  }
  if (!count) return nb::none();
  return nb::steal(PyLong_FromUnsignedLongLong(*count));
}

nb::object materialize_interchange(nb::handle path, nb::handle format_name,
                                   nb::handle source_language, nb::handle target_language,
                                   nb::handle domain, nb::handle mode, nb::handle projection,
                                   nb::handle bar) {
  nf::RecordProjection placeholders(projection);
  pavix::tmx_xliff::ReaderOptions options;
  const std::string file = text_argument(path, "path: str");
  const std::string format = text_argument(format_name, "format_name: str");
  options.source_language = optional_text_argument(source_language, "source_language: str");
  options.target_language = optional_text_argument(target_language, "target_language: str");
  const std::optional<std::string> unit_domain = optional_text_argument(domain, "domain: str");
  const std::string mode_name = text_argument(mode, "mode: str");
  if (format == "tmx") {
    options.format = Format::kTmx;
  } else if (format == "xliff") {
    options.format = Format::kXliff;
  } else {
    pavix::throw_error(pavix::ErrorCode::interchange_format_unknown,
                       pavix::text::display_quoted(format));
  }
  if (mode_name == "full") {
    options.mode = Mode::kFull;
  } else if (mode_name == "text") {
    options.mode = Mode::kText;
  } else if (mode_name == "text_status") {
    options.mode = Mode::kTextStatus;
  } else {
    pavix::throw_error(pavix::ErrorCode::reading_mode_unknown,
                       pavix::text::display_quoted(mode_name));
  }
  const bool xliff = options.format == Format::kXliff;
  const nf::RecordUnitRules rules{xliff, options.mode != Mode::kText, options.mode == Mode::kFull,
                                  unit_domain};
  const pavix::tmx_xliff::ReaderOptions reader_options = options;
  std::unique_ptr<pavix::tmx_xliff::XmlRecordReader> reader = run_file_work(
      [&] { return pavix::tmx_xliff::XmlRecordReader::open(file, std::move(options)); });
  auto several_targets = [&] { return xliff && reader->header().target_locales.size() > 1; };
  // Units the full unit parser reads, with the languages known when the file was opened.
  cv::ComplexUnitReader complex_units(reader_options, reader->header(), unit_domain.value_or(""));
  const nf::DataModelClasses classes = nf::load_data_classes();
  Ref data(pavix::py::new_unit_map());
  if (!data) pavix::py::throw_pending();
  // The first failure of a unit (its markup or its placeholder step): raised once the whole
  // file is known to be one this function handles, so that a declined file fails on the
  // caller's own road.
  std::exception_ptr projection_error;
  std::string projection_error_unit;
  std::vector<Ref> keys;
  std::vector<std::string> ids;
  std::vector<pavix::unit::UnitRecord> units;
  std::vector<std::optional<cv::ComplexUnit>> complex;
  std::vector<Ref> built;
  nf::GettextPluralForms plural_forms;
  while (true) {
    pavix::tmx_xliff::RecordBatch batch =
        pavix::py::run_released([&] { return reader->read_batch(kBatchRecords); });
    if (batch.error) {
      if (projection_error) break;  // an earlier unit's failure comes first
      nf::raise_interchange_error(batch.error, file, batch.error_location);
    }
    if (batch.records.empty()) break;
    if (projection_error) {
      if (several_targets()) return nb::none();
      continue;
    }
    // A unit complex only for its restype is built with the simple ones, with that restype;
    // every other complex unit is read by the full unit parser, without the lock. A unit
    // whose markup fails ends the batch before it.
    complex.clear();
    complex.resize(batch.records.size());
    std::size_t usable = batch.records.size();
    std::exception_ptr markup_error;
    bool declined = false;
    pavix::py::run_released([&] {
      for (std::size_t i = 0; i < batch.records.size(); ++i) {
        auto& record = batch.records[i];
        if (!record.is_complex || record.restype) continue;
        try {
          std::string unit_id = std::move(record.unit_id);
          complex[i] = complex_units.read(std::move(record));
          record.unit_id = std::move(unit_id);
        } catch (...) {
          markup_error = std::current_exception();
          usable = i;
          return;
        }
        if (!complex[i]) {
          declined = true;
          return;
        }
      }
    });
    if (declined || several_targets()) return nb::none();
    keys.clear();
    ids.clear();
    units.clear();
    built.clear();
    for (std::size_t i = 0; i < usable; ++i) {
      auto& record = batch.records[i];
      Ref key(PyUnicode_FromStringAndSize(record.unit_id.data(),
                                          static_cast<Py_ssize_t>(record.unit_id.size())));
      if (!key) pavix::py::throw_pending();
      keys.push_back(std::move(key));
      ids.push_back(record.unit_id);
      if (complex[i]) {
        cv::ComplexUnit& unit = *complex[i];
        units.push_back(std::move(unit.unit));
        const cv::PluralLink& plural = unit.plural;
        if (plural.kind == cv::PluralLink::Kind::kMarkupForm) {
          plural_forms.assign_markup_form(plural.base, plural.index, plural.msgid, units,
                                          units.size() - 1);
        } else if (plural.kind == cv::PluralLink::Kind::kPoEntry) {
          plural_forms.link_entry(plural.base, plural.index, plural.msgid, plural.msgid_plural,
                                  units, units.size() - 1);
        }
        continue;
      }
      nf::append_record_unit(std::move(record), rules, units, plural_forms);
    }
    // The units are projected in order: the last one handed out is the one that failed.
    std::size_t reached = 0;
    try {
      placeholders.prepare();
      placeholders.project(units, [&](pavix::unit::UnitRecord& unit) -> pavix::unit::UnitRecord& {
        ++reached;
        return unit;
      });
    } catch (...) {
      projection_error = std::current_exception();
      if (reached > 0) projection_error_unit = ids[reached - 1];
      continue;
    }
    for (std::size_t i = 0; i < units.size(); ++i) {
      Ref object(nf::build_data_object(classes, units[i]));
      if (PyDict_SetItem(data.get(), keys[i].get(), object.get()) < 0) pavix::py::throw_pending();
      built.push_back(std::move(object));
    }
    plural_forms.batch_built(built);
    pavix::py::advance_progress_bar(bar, units.size());
    pavix::py::handle_signals();
    projection_error = markup_error;  // raised bare, as the unit readers raise it
  }
  if (several_targets()) return nb::none();
  if (projection_error) {
    // Tags are rendered after the build, in the caller: a unit before the failing one may
    // fail there first, as a pass over the units would report it. Such a file is left to
    // the caller's own road.
    if (placeholders.include_tags()) return nb::none();
    if (projection_error_unit.empty()) std::rethrow_exception(projection_error);
    nf::raise_interchange_error(
        projection_error, file,
        "in translation unit " + pavix::text::display_quoted(projection_error_unit));
  }
  pavix::unit::DocumentHeader header = cv::document_header_of(reader->header());
  if (xliff) {
    // The PO header notes of a catalogue-made file, where the reader's header says nothing.
    const auto notes = run_file_work([&] { return pavix::xliff::read_po_header_notes(file); });
    cv::add_absent_extensions(header, notes);
  } else {
    cv::add_po_header_aliases(header);
  }
  Ref document(nf::build_document_object(classes, header, data.get()));
  return nb::steal(document.release());
}

}  // namespace

PAVIX_BINDINGS(conversion) {
  m.def("convert_interchange", &convert_interchange, nb::arg("source_path").none(),
        nb::arg("target_path").none(), nb::arg("input_format").none(),
        nb::arg("output_format").none(), nb::arg("source_language").none() = nb::none(),
        nb::arg("target_language").none() = nb::none(), nb::arg("mode").none() = "full",
        nb::arg("copy_if_same").none() = false);
  m.def(
      "materialize_interchange",
      [](nb::handle path, nb::handle format_name, nb::handle source_language,
         nb::handle target_language, nb::handle domain, nb::handle mode) {
        return materialize_interchange(path, format_name, source_language, target_language, domain,
                                       mode, nb::none(), nb::none());
      },
      nb::arg("path").none(), nb::arg("format_name").none(),
      nb::arg("source_language").none() = nb::none(),
      nb::arg("target_language").none() = nb::none(), nb::arg("domain").none() = nb::none(),
      nb::arg("mode").none() = "full");
  // The same with the placeholders of each unit projected as a ProjectionOptions asks, and
  // `bar` (None or an object with update(n)) advanced by the units of each batch built.
  m.def("_materialize_interchange_projected", &materialize_interchange, nb::arg("path").none(),
        nb::arg("format_name").none(), nb::arg("source_language").none(),
        nb::arg("target_language").none(), nb::arg("domain").none(), nb::arg("mode").none(),
        nb::arg("projection").none(), nb::arg("bar").none() = nb::none());
}
