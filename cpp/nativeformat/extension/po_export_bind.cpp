// export_base_po and export_base_po_interchange: a document's units converted into native
// records a batch at a time with the interpreter lock held and grouped into catalogue entries
// without it, so the export holds the entries and one batch of records, never a second copy
// of the document; then the file work without the lock. Both decline (None) a document with
// several target locales and no chosen one; the interchange export also declines documents
// that were not read from a catalogue.
#include <nanobind/nanobind.h>
#include <nanobind/stl/optional.h>
#include <nanobind/stl/pair.h>
#include <nanobind/stl/string.h>
#include <nanobind/stl/vector.h>

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document_reading.hpp"
#include "export_failure.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/named_attribute.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/selected_target.hpp"
#include "pavix/py/signals.hpp"
#include "pavix/py/text.hpp"
#include "pavix/py/unencodable_unit.hpp"
#include "pavix/text/display_quoted.hpp"
#include "placeholder/export_record.hpp"
#include "placeholder/unit_operations.hpp"
#include "po_export_steps.hpp"
#include "po_output/header_unit.hpp"
#include "po_output/obsolete_entries.hpp"
#include "po_output/po_export.hpp"
#include "record_binding/record_extraction.hpp"

namespace nb = nanobind;

namespace {

namespace po = pavix::po_output;
namespace nf = pavix::nativeformat;
using pavix::py::Ref;

using pavix::py::attribute;

// source_locale, target_locale, target_locales; false when the document names several
// target locales and none of them as its target (left to the package's writer).
bool read_locales(PyObject* document, po::PoExportRequest& request) {
  // An empty source locale names no language: the TMX and XLIFF heads then say "und".
  std::string source_locale(pavix::py::utf8_view(attribute(document, "source_locale").get()));
  if (!source_locale.empty()) request.source_locale = std::move(source_locale);
  Ref target = attribute(document, "target_locale");
  if (target.get() != Py_None)
    request.target_locale = std::string(pavix::py::utf8_view(target.get()));
  const auto target_locales =
      nf::extract_string_list(attribute(document, "target_locales").get(), "target_locales");
  return request.target_locale || target_locales.empty();
}

// The translation the writers' one rule selects (pavix/py/selected_target.hpp) made the
// record's only target, once its placeholders are projected: the entry of the selected locale
// (or the only entry, with no locale) in place of the legacy target; the entries go.
void keep_selected_target(PyObject* unit, PyObject* locale, std::string_view unit_id,
                          pavix::unit::UnitRecord& record) {
  const pavix::py::SelectedTarget selected = pavix::py::selected_target(unit, locale, unit_id);
  std::vector<pavix::unit::TargetRecord> targets = std::move(record.targets);
  record.targets.clear();
  if (!selected.entry) return;
  record.target.reset();
  // The entry the rule chose, by the key it has in the unit's targets.
  const std::string_view key = pavix::py::utf8_view(selected.key.get());
  for (pavix::unit::TargetRecord& target : targets) {
    if (target.locale == key) {
      record.target = std::move(target.text);
      return;
    }
  }
}

// Units converted with the lock held before the batch is handed to the entry builder without
// it: enough to make handing the lock over rare, few enough to keep the records in cache.
constexpr std::size_t kBatchUnits = 512;

// Whether a unit's "xliff_restype" extension names a gettext domain header unit: a look at
// one dict item, so that the document is not converted twice to find its header units. The
// record converted from the unit decides; anything unreadable here is left to that.
bool names_header_unit(PyObject* value) {
  Ref extensions(PyObject_GetAttrString(value, "extensions"));
  if (!extensions || !PyDict_Check(extensions.get())) {
    PyErr_Clear();
    return false;
  }
  PyObject* restype = PyDict_GetItemString(extensions.get(), "xliff_restype");
  return restype && PyUnicode_Check(restype) &&
         PyUnicode_CompareWithASCIIString(restype, "x-gettext-domain-header") == 0;
}

// Folds the gettext domain header units of `data` into `request`, in document order, before
// any entry is built: the header they make decides the plural count by which units are
// placed. Returns the failure of converting one; the reading of every unit meets it again in
// its turn, after the failures of the units before it.
std::exception_ptr fold_header_units(PyObject* data, po::PoExportRequest& request) {
  const Py_ssize_t size = PyDict_GET_SIZE(data);
  Py_ssize_t position = 0;
  PyObject* key = nullptr;
  PyObject* value = nullptr;
  try {
    while (nf::next_dict_item(data, position, size, key, value)) {
      Ref key_ref(key);
      Ref value_ref(value);
      if (!names_header_unit(value)) continue;
      const pavix::unit::UnitRecord record =
          pavix::py::naming_unencodable_unit(key, [&] { return nf::extract_data_record(value); });
      if (po::is_gettext_domain_header_unit(record))
        po::fold_po_header_unit(request.extensions, request.header_unit_fields, record);
    }
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

// The entries of the units of `data`: each unit converted with the lock held, a batch at a
// time handed to `builder` without it; gettext domain header units are skipped when
// `skip_header_units` (they were folded already). Failures come in the order of converting
// every unit before building any entry: the first unit that fails to convert, then `earlier`
// (the header's), then the building's. Once building has failed, the remaining units are
// converted for their failures only.
// `projection` as in spool_stream_units. Once a batch (pavix/py/signals.hpp) the units take
// a turn for Ctrl-C and the threads waiting for the lock, and `check` (a cancelled run's
// test; none for a call that cannot be cancelled) is called.
po::PoEntryStore build_document_entries(PyObject* data, PyObject* locale,
                                        po::PoEntryBuilder& builder, bool skip_header_units,
                                        std::exception_ptr earlier,
                                        std::optional<bool> projection = std::nullopt,
                                        nb::handle check = nb::none()) {
  const Py_ssize_t size = PyDict_GET_SIZE(data);
  // The builder keeps views of the unit ids until it finishes; these references keep the
  // texts alive whatever happens to the document meanwhile.
  std::vector<Ref> held_ids;
  held_ids.reserve(static_cast<std::size_t>(size));
  std::vector<std::pair<std::string_view, pavix::unit::UnitRecord>> batch;
  batch.reserve(kBatchUnits);
  std::exception_ptr building_failure;
  auto hand_over = [&] {
    if (!earlier && !building_failure && !batch.empty()) {
      pavix::py::run_released([&] {
        try {
          for (auto& [unit_id, record] : batch) builder.add(unit_id, std::move(record));
        } catch (...) {
          building_failure = std::current_exception();
        }
      });
    }
    batch.clear();
  };
  Py_ssize_t position = 0;
  PyObject* key = nullptr;
  PyObject* value = nullptr;
  pavix::py::BatchTurns turns;
  while (nf::next_dict_item(data, position, size, key, value)) {
    Ref key_ref(key);
    Ref value_ref(value);
    if (turns.due()) {
      pavix::py::between_batches();
      if (!check.is_none()) check();
    }
    std::string_view unit_id;
    pavix::unit::UnitRecord record = pavix::py::naming_unencodable_unit(key, [&] {
      unit_id = pavix::py::utf8_view(key);
      return nf::extract_unit_record(value, unit_id);
    });
    if (skip_header_units && po::is_gettext_domain_header_unit(record)) continue;
    if (earlier || building_failure) continue;
    if (projection && pavix::placeholder::has_inline_codes(record)) {
      pavix::placeholder::prepare_export_record_in_place(record, *projection, unit_id);
    }
    keep_selected_target(value, locale, unit_id, record);
    held_ids.push_back(std::move(key_ref));
    batch.emplace_back(unit_id, std::move(record));
    if (batch.size() == kBatchUnits) hand_over();
  }
  hand_over();
  if (earlier) std::rethrow_exception(earlier);
  if (building_failure) std::rethrow_exception(building_failure);
  return pavix::py::run_released([&] { return builder.finish(); });
}

// The units of a stream of (unit id, Data) pairs, `check` called before each, spooled into
// `entries` a batch at a time without the interpreter lock; gettext domain header units are
// folded into the extensions when `fold_header_units`, else spooled as any unit.
// `projection`: none takes the units as they are; true resolves and false literalises the
// placeholders of a unit with inline codes, as the export projection does.
void spool_stream_units(nb::handle items, PyObject* locale, nb::handle check,
                        std::optional<bool> projection, po::PoExportRequest& request,
                        po::StreamedPoEntries& entries, bool fold_header_units = true) {
  constexpr std::size_t kBatchUnits = 512;
  po::UnitList batch;
  batch.reserve(kBatchUnits);
  auto spool_batch = [&] {
    nf::run_export_released([&] {
      for (auto& [unit_id, record] : batch) entries.add(unit_id, record);
    });
    batch.clear();
  };
  Ref iterator(PyObject_GetIter(items.ptr()));
  if (!iterator) pavix::py::throw_pending();
  Ref item;
  PyObject* key = nullptr;
  PyObject* value = nullptr;
  while (nf::next_stream_pair(iterator.get(), check, item, key, value)) {
    pavix::unit::UnitRecord record = pavix::py::naming_unencodable_unit(
        key, [&] { return nf::extract_unit_record(value, pavix::py::utf8_view(key)); });
    // A header unit is folded as read: its fields come from its parts, which the projection
    // would resolve into the text it was rendered as.
    const bool header_unit = fold_header_units && po::is_gettext_domain_header_unit(record);
    if (!header_unit && projection && pavix::placeholder::has_inline_codes(record)) {
      pavix::placeholder::prepare_export_record_in_place(record, *projection,
                                                         pavix::py::utf8_view(key));
    }
    keep_selected_target(value, locale, pavix::py::utf8_view(key), record);
    if (header_unit) {
      po::fold_po_header_unit(request.extensions, request.header_unit_fields, record);
      continue;
    }
    batch.emplace_back(std::string(pavix::py::utf8_view(key)), std::move(record));
    if (batch.size() == kBatchUnits) spool_batch();
  }
  if (!batch.empty()) spool_batch();
}

// The obsolete entries of a streamed catalogue reach its extensions only once it has been
// read to its end, after the request took the extensions.
void keep_obsolete_entries(PyObject* document, po::PoExportRequest& request) {
  Ref extensions = attribute(document, "extensions");
  if (!PyDict_Check(extensions.get())) return;
  const std::string key(po::kObsoleteEntriesExtension);
  PyObject* value = PyDict_GetItemString(extensions.get(), key.c_str());
  if (value && PyUnicode_Check(value)) request.extensions[key] = pavix::py::utf8_copy(value);
}

// A catalogue of one target locale (or none) from a unit stream; the caller splits documents
// with several target locales first (PoLocaleCatalogues). The entries wait in a disk spool,
// not in memory. `category_indexes`: the target locale's (category name, gettext index) pairs.
nb::object export_po_stream(
    nb::handle document, nb::handle items, nb::str target_path, nb::handle check,
    std::optional<std::string> plural_forms, std::optional<std::string> generator,
    std::optional<bool> projection, std::size_t spool_memory_budget,
    const std::vector<std::pair<std::string, std::uint32_t>>& category_indexes, int descriptor) {
  po::PoExportRequest request;
  request.target_descriptor = descriptor;
  request.category_indexes = nf::read_category_indexes(category_indexes);
  request.default_plural_forms = std::move(plural_forms);
  request.generator = std::move(generator);
  request.target_path = pavix::py::utf8_copy(target_path);
  read_locales(document.ptr(), request);
  request.extensions = nf::extract_extensions_map(attribute(document.ptr(), "extensions").get());
  po::StreamedPoEntries entries(request.target_locale, request.mode, spool_memory_budget);
  entries.refuse_what_msgfmt_refuses();
  Ref locale = attribute(document.ptr(), "target_locale");
  spool_stream_units(items, locale.get(), check, projection, request, entries);
  keep_obsolete_entries(document.ptr(), request);
  entries.check_between_batches(nf::write_out_check(check));
  const auto count =
      nf::run_export_released([&] { return po::export_po_streamed(request, entries); });
  return nb::int_(count);
}

nb::object export_base_po(nb::handle document, nb::str target_path, nb::str mode) {
  po::PoExportRequest request;
  request.target_path = pavix::py::utf8_copy(target_path);
  request.mode = po::parse_po_mode(pavix::py::utf8_view(mode));
  if (!read_locales(document.ptr(), request)) return nb::none();
  request.extensions = nf::extract_extensions_map(attribute(document.ptr(), "extensions").get());
  Ref data(nf::document_data_dict(document.ptr()));
  std::exception_ptr failure = fold_header_units(data.get(), request);
  std::optional<po::PoHeaderEntry> header;
  if (!failure) {
    try {
      header = po::build_po_file_header(request);
    } catch (...) {
      failure = std::current_exception();
    }
  }
  po::PoEntryBuilder builder(request.target_locale, request.mode,
                             po::RepeatedMessages::given_context,
                             static_cast<std::size_t>(PyDict_GET_SIZE(data.get())));
  builder.refuse_what_msgfmt_refuses();
  const po::PoEntryStore entries =
      build_document_entries(data.get(), attribute(document.ptr(), "target_locale").get(), builder,
                             true, std::move(failure));
  // The catalogue's own Plural-Forms, else the one its units carry.
  const po::CataloguePluralRule plural_rule(pavix::po::plural_forms_field(header->fields),
                                            builder.plural_rules());
  po::give_plural_rule(*header, plural_rule);
  const auto count = nf::run_export_released([&] {
    return po::write_po_file(request, *header, entries, builder.msgfmt_refusals(), plural_rule);
  });
  return nb::int_(count);
}

po::PoInterchangeFormat parse_interchange_format(nb::str output_format) {
  const std::string_view format_name = pavix::py::utf8_view(output_format);
  if (format_name == "tmx") return po::PoInterchangeFormat::tmx;
  if (format_name == "xliff") return po::PoInterchangeFormat::xliff;
  pavix::throw_error(pavix::ErrorCode::interchange_format_unknown,
                     pavix::text::display_quoted(format_name));
}

// The request of a catalogue-keeping export: false for a document with several target locales
// and none chosen, or one that was not read from a catalogue.
bool read_catalogue_request(nb::handle document, nb::str target_path,
                            po::PoExportRequest& request) {
  request.target_path = pavix::py::utf8_copy(target_path);
  if (!read_locales(document.ptr(), request)) return false;
  request.extensions = nf::extract_extensions_map(attribute(document.ptr(), "extensions").get());
  const auto input_format = request.extensions.find("input_format");
  if (input_format == request.extensions.end() || input_format->second != "po") return false;
  const auto import_mode = request.extensions.find("po_import_mode");
  request.mode = import_mode == request.extensions.end() ? po::PoMode::gettext
                                                         : po::parse_po_mode(import_mode->second);
  return true;
}

nb::object export_base_po_interchange(nb::handle document, nb::str target_path,
                                      nb::str output_format, std::optional<bool> projection,
                                      nb::handle check) {
  po::PoExportRequest request;
  const po::PoInterchangeFormat format = parse_interchange_format(output_format);
  if (!read_catalogue_request(document, target_path, request)) return nb::none();
  Ref data(nf::document_data_dict(document.ptr()));
  std::exception_ptr failure;
  std::optional<po::PoHeaderEntry> header;
  try {
    header = po::build_po_header_entry(request.extensions, request.target_locale);
  } catch (...) {
    failure = std::current_exception();
  }
  po::PoEntryBuilder builder(request.target_locale, request.mode, po::RepeatedMessages::kept,
                             static_cast<std::size_t>(PyDict_GET_SIZE(data.get())));
  const po::PoEntryStore entries =
      build_document_entries(data.get(), attribute(document.ptr(), "target_locale").get(), builder,
                             false, std::move(failure), projection, check);
  request.write_out_check = nf::write_out_check(check);
  const auto count = nf::run_export_released(
      [&] { return po::write_po_interchange(request, *header, entries, format); });
  return nb::int_(count);
}

// export_base_po_interchange for a unit stream: the entries wait in a disk spool, and the
// file is the one the whole document would give. `check` is called before each unit.
nb::object export_po_interchange_stream(nb::handle document, nb::handle items, nb::str target_path,
                                        nb::str output_format, nb::handle check,
                                        std::optional<bool> projection,
                                        std::size_t spool_memory_budget) {
  po::PoExportRequest request;
  const po::PoInterchangeFormat format = parse_interchange_format(output_format);
  if (!read_catalogue_request(document, target_path, request)) return nb::none();
  po::StreamedPoEntries entries(request.target_locale, request.mode, spool_memory_budget,
                                po::RepeatedMessages::kept);
  Ref locale = attribute(document.ptr(), "target_locale");
  spool_stream_units(items, locale.get(), check, projection, request, entries, false);
  entries.check_between_batches(nf::write_out_check(check));
  const auto count = nf::run_export_released(
      [&] { return po::export_po_interchange_streamed(request, entries, format); });
  return nb::int_(count);
}

}  // namespace

PAVIX_BINDINGS(po_export) {
  m.def("export_base_po", &export_base_po, nb::arg("document"), nb::arg("target_path"),
        nb::arg("mode") = "auto");
  m.def("export_po_stream", &export_po_stream, nb::arg("document"), nb::arg("items"),
        nb::arg("target_path"), nb::arg("check").none(), nb::arg("plural_forms").none(),
        nb::arg("generator").none(), nb::arg("projection").none(),
        nb::arg("spool_memory_budget") = po::kPoSpoolMemoryBytes,
        nb::arg("category_indexes") = std::vector<std::pair<std::string, std::uint32_t>>{},
        nb::arg("descriptor") = -1);
  m.def("export_base_po_interchange", &export_base_po_interchange, nb::arg("document"),
        nb::arg("target_path"), nb::arg("output_format"), nb::arg("projection").none() = nb::none(),
        nb::arg("check").none() = nb::none());
  m.def("export_po_interchange_stream", &export_po_interchange_stream, nb::arg("document"),
        nb::arg("items"), nb::arg("target_path"), nb::arg("output_format"), nb::arg("check").none(),
        nb::arg("projection").none(), nb::arg("spool_memory_budget") = po::kPoSpoolMemoryBytes);
}
