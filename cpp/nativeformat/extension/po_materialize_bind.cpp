// materialize_po: a whole PO or POT catalogue as a BaseStructure in one call. The file is
// opened and read in batches of 2048 units without the interpreter lock, each batch read and
// projected on a worker thread while the Data objects of the one before are built with the
// lock, which is given back between batches.
#include <nanobind/nanobind.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "interchange_error.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/progress_bar.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/signals.hpp"
#include "pavix/py/text.hpp"
#include "pavix/py/unit_map.hpp"
#include "po/batch_prefetch.hpp"
#include "po/mode.hpp"
#include "po/source.hpp"
#include "po/unit_mapping.hpp"
#include "po_output/obsolete_entries.hpp"
#include "po_unit_batch.hpp"
#include "record_binding/data_model.hpp"
#include "record_binding/record_building.hpp"
#include "record_binding/unit_placeholder_projector.hpp"

namespace nb = nanobind;

namespace {

namespace nf = pavix::nativeformat;
using pavix::py::Ref;

constexpr std::size_t kBatchUnits = 2048;

std::optional<std::string> optional_text(nb::handle value) {
  if (value.is_none()) return std::nullopt;
  return pavix::py::utf8_copy(value);
}

// The catalogue's metadata as a document header; extensions in key order.
pavix::unit::DocumentHeader document_header(const pavix::po::PoDocumentHeader& po) {
  pavix::unit::DocumentHeader header;
  header.source_locale = po.source_locale.value_or("");
  header.target_locale = po.target_locale;
  header.target_locales = po.target_locales;
  header.format_version = po.version;
  header.export_origin = po.export_origin;
  header.export_timestamp = po.export_timestamp;
  header.source_language = po.source_language;
  header.target_language = po.target_language;
  header.target_languages = po.target_languages;
  header.extensions.assign(po.extensions.begin(), po.extensions.end());
  std::sort(header.extensions.begin(), header.extensions.end());
  return header;
}

template <class Call>
auto released(Call&& call) {
  try {
    return pavix::py::run_released(std::forward<Call>(call));
  } catch (...) {
    nf::raise_interchange_error(std::current_exception());
  }
}

// With `projection` (a ProjectionOptions), the placeholders of every unit are projected before
// its Data is built; `bar` (None or an object with update(n)) is advanced by each batch built.
// `plural_forms`: the target locale's gettext Plural-Forms, which a template's plural messages
// take (po/source.hpp).
nb::object materialize_po(nb::str path, nb::object source_locale, nb::object target_locale,
                          nb::str mode, nb::handle projection, nb::handle bar,
                          nb::object plural_forms) {
  nf::RecordProjection placeholders(projection);
  const std::string file = pavix::py::utf8_copy(path);
  const auto source = optional_text(source_locale);
  const auto target = optional_text(target_locale);
  const auto rule = optional_text(plural_forms);
  const pavix::po::PoMode parsed = pavix::po::parse_po_mode(pavix::py::utf8_view(mode));
  std::unique_ptr<pavix::po::PoSource> catalogue =
      released([&] { return pavix::po::open_po_source(file, source, target, parsed, {}, rule); });
  Ref data(pavix::py::new_unit_map());
  if (!data) pavix::py::throw_pending();
  pavix::po::PoUnitMapper mapper(*catalogue);
  std::string obsolete_entries;
  mapper.observe_obsolete_entries([&obsolete_entries](const pavix::po::NativePoEntry& entry) {
    pavix::po_output::append_obsolete_po_entry(obsolete_entries, entry);
  });
  pavix::po::PrefetchedPoBatches::Project project;
  if (placeholders.active()) {
    project = [&placeholders](pavix::unit::UnitRecord& record,
                              pavix::unit::PackedBatchCodes& codes) {
      placeholders.project_one(record, codes);
    };
  }
  // Declared after everything its worker uses, so it is destroyed (and waits) first.
  pavix::po::PrefetchedPoBatches batches(mapper, kBatchUnits, std::move(project));
  while (true) {
    pavix::po::PrefetchedPoBatches::Batch batch =
        pavix::py::run_released([&] { return batches.next(); });
    // The units before a read failure come first in the file: one of them failing to
    // project is the error raised.
    if (batch.projection_error) std::rethrow_exception(batch.projection_error);
    if (!batch.projected) {
      if (std::exception_ptr failure =
              nf::project_po_units(placeholders, batch.read.units, &batch.codes))
        std::rethrow_exception(failure);
    }
    if (batch.read.error) nf::raise_interchange_error(batch.read.error);
    if (batch.read.units.empty()) break;
    placeholders.prepare();
    batches.read_ahead();  // the next batch is read and projected while this one is built
    nf::build_po_units(
        batch.read.units,
        [&](PyObject* id, PyObject* unit) {
          if (PyDict_SetItem(data.get(), id, unit) < 0) pavix::py::throw_pending();
        },
        &batch.codes);
    const std::size_t built = batch.read.units.size();
    batches.recycle(std::move(batch.read.units));
    pavix::py::advance_progress_bar(bar, built);
    pavix::py::handle_signals();
  }
  pavix::unit::DocumentHeader header = document_header(catalogue->document);
  if (!obsolete_entries.empty()) {
    // Read after the last batch: the reading worker has stopped.
    header.extensions.emplace_back(pavix::po_output::kObsoleteEntriesExtension,
                                   std::move(obsolete_entries));
    std::sort(header.extensions.begin(), header.extensions.end());
  }
  const nf::DataModelClasses classes = nf::load_data_classes();
  Ref document(nf::build_document_object(classes, header, data.get()));
  return nb::steal(document.release());
}

}  // namespace

PAVIX_BINDINGS(po_materialize) {
  m.def(
      "materialize_po",
      [](nb::str path, nb::object source_locale, nb::object target_locale, nb::str mode,
         nb::object plural_forms) {
        return materialize_po(path, source_locale, target_locale, mode, nb::none(), nb::none(),
                              plural_forms);
      },
      nb::arg("path"), nb::arg("source_locale") = nb::none(), nb::arg("target_locale") = nb::none(),
      nb::arg("mode") = "auto", nb::arg("plural_forms") = nb::none());
  // The same with the placeholders of each unit projected as a ProjectionOptions asks, and a
  // progress bar advanced by each batch.
  m.def("_materialize_po_projected", &materialize_po, nb::arg("path"),
        nb::arg("source_locale").none(), nb::arg("target_locale").none(), nb::arg("mode"),
        nb::arg("projection").none(), nb::arg("bar").none() = nb::none(),
        nb::arg("plural_forms").none() = nb::none());
}
