// PoLocaleCatalogues: the catalogues of a document written one per target locale, made in one
// pass over its units. Each unit is read once and its two translations of a locale settled;
// a copy of it projected onto each locale (the streaming target split's rule,
// interchange/target_projection.hpp) goes to that locale's entries, as export_po_stream would
// take the unit from the split's document of that locale. Each catalogue is then written on
// its own, into an output the caller publishes with the rest of the set. The entries of all
// the locales share one memory budget, past which they wait in disk spools.
#include <nanobind/nanobind.h>
#include <nanobind/stl/optional.h>
#include <nanobind/stl/pair.h>
#include <nanobind/stl/string.h>
#include <nanobind/stl/tuple.h>
#include <nanobind/stl/vector.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "document_reading.hpp"
#include "exclusive_use.hpp"
#include "export_failure.hpp"
#include "interchange/target_projection.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/named_attribute.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/text.hpp"
#include "pavix/py/unencodable_unit.hpp"
#include "po_export_steps.hpp"
#include "po_output/header_unit.hpp"
#include "po_output/po_export.hpp"
#include "record_binding/record_extraction.hpp"
#include "unit/settled_translations.hpp"

namespace nb = nanobind;

namespace {

namespace po = pavix::po_output;
namespace nf = pavix::nativeformat;
using pavix::py::Ref;

// A locale's catalogue as the caller asks for it: (locale, its Plural-Forms or None, its
// (plural category, gettext index) pairs).
using LocaleRequest = std::tuple<std::string, std::optional<std::string>,
                                 std::vector<std::pair<std::string, std::uint32_t>>>;

// Units read with the interpreter lock held before they are settled, projected and made into
// entries without it.
constexpr std::size_t kBatchUnits = 512;

struct Catalogue {
  po::PoExportRequest request;
  std::unique_ptr<po::StreamedPoEntries> entries;  // gone once written
};

class PoLocaleCatalogues {
 public:
  // `document` gives the source locale and the extensions (its obsolete entries among them);
  // its target locale is the one the units' legacy targets speak for.
  PoLocaleCatalogues(nb::handle document, const std::vector<LocaleRequest>& locales,
                     std::optional<std::string> generator, std::size_t spool_memory_budget) {
    Ref target = pavix::py::attribute(document.ptr(), "target_locale");
    if (target.get() != Py_None) document_locale_ = pavix::py::utf8_copy(target.get());
    Ref source = pavix::py::attribute(document.ptr(), "source_locale");
    std::optional<std::string> source_locale;
    // An empty source locale names no language, as export_po_stream reads it.
    if (std::string_view text = pavix::py::utf8_view(source.get()); !text.empty())
      source_locale = std::string(text);
    const nf::TextMap extensions =
        nf::extract_extensions_map(pavix::py::attribute(document.ptr(), "extensions").get());
    const std::size_t budget = spool_memory_budget / std::max<std::size_t>(locales.size(), 1);
    for (const auto& [locale, plural_forms, category_indexes] : locales) {
      Catalogue& catalogue = catalogues_.emplace_back();
      po::PoExportRequest& request = catalogue.request;
      request.category_indexes = nf::read_category_indexes(category_indexes);
      request.default_plural_forms = plural_forms;
      request.generator = generator;
      request.source_locale = source_locale;
      request.target_locale = locale;
      request.extensions = extensions;
      catalogue.entries = std::make_unique<po::StreamedPoEntries>(locale, request.mode, budget);
      catalogue.entries->refuse_what_msgfmt_refuses();
    }
  }
  PoLocaleCatalogues(const PoLocaleCatalogues&) = delete;
  PoLocaleCatalogues& operator=(const PoLocaleCatalogues&) = delete;

  // Reads every (unit id, Data) pair of `items` into each locale's entries; `check` (None, or
  // a cancelled run's test) is called before each unit. Failures come in unit order: those of
  // the units read before the one that failed to be read come first.
  void add_items(nb::handle items, nb::handle check) {
    const nf::ExclusiveUse use(busy_);
    if (read_) pavix::throw_error(pavix::ErrorCode::po_locale_units_read);
    read_ = true;
    Ref iterator(PyObject_GetIter(items.ptr()));
    if (!iterator) pavix::py::throw_pending();
    batch_.reserve(kBatchUnits);
    Ref item;
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    for (;;) {
      try {
        if (!nf::next_stream_pair(iterator.get(), check, item, key, value)) break;
        const std::string_view unit_id = pavix::py::utf8_view(key);
        batch_.emplace_back(unit_id, pavix::py::naming_unencodable_unit(key, [&] {
                              return nf::extract_unit_record(value, unit_id);
                            }));
      } catch (...) {
        // The units before this one may fail first.
        const std::exception_ptr failure = std::current_exception();
        add_batch();
        std::rethrow_exception(failure);
      }
      if (batch_.size() == kBatchUnits) add_batch();
    }
    add_batch();
  }

  // Writes the catalogue of the locale at `index` into `descriptor`, an output the caller
  // publishes (`target_path` names it in errors); its entries go. The number of entries.
  std::uint64_t write(std::size_t index, nb::str target_path, int descriptor, nb::handle check) {
    const nf::ExclusiveUse use(busy_);
    if (index >= catalogues_.size() || !catalogues_[index].entries)
      pavix::throw_error(pavix::ErrorCode::po_locale_catalogue_missing, index);
    Catalogue& catalogue = catalogues_[index];
    catalogue.request.target_path = pavix::py::utf8_copy(target_path);
    catalogue.request.target_descriptor = descriptor;
    const std::unique_ptr<po::StreamedPoEntries> entries = std::move(catalogue.entries);
    entries->check_between_batches(nf::write_out_check(check));
    return nf::run_export_released(
        [&] { return po::export_po_streamed(catalogue.request, *entries); });
  }

 private:
  std::optional<std::string_view> locale_view() const {
    if (!document_locale_) return std::nullopt;
    return *document_locale_;
  }

  // The batch's units settled and, projected onto each locale, made into that locale's
  // entries; a header unit is folded into its catalogue's header as read.
  void add_batch() {
    nf::run_export_released([&] {
      for (auto& [unit_id, record] : batch_) {
        pavix::unit::settle_translations(record, locale_view(), unit_id);
        for (Catalogue& catalogue : catalogues_) {
          const pavix::interchange::ProjectionOptions options{*catalogue.request.target_locale,
                                                              locale_view(), true};
          if (!pavix::interchange::project_copy_onto_locale(record, options, unit_id, copy_))
            continue;
          if (po::is_gettext_domain_header_unit(copy_)) {
            po::fold_po_header_unit(catalogue.request.extensions,
                                    catalogue.request.header_unit_fields, copy_);
            continue;
          }
          catalogue.entries->add(unit_id, copy_);
        }
      }
    });
    batch_.clear();
  }

  std::optional<std::string> document_locale_;
  std::deque<Catalogue> catalogues_;  // a request is not moved
  po::UnitList batch_;
  pavix::unit::UnitRecord copy_;  // a unit projected onto one locale, its storage kept
  bool read_ = false;
  bool busy_ = false;
};

}  // namespace

PAVIX_BINDINGS(po_locale_catalogues) {
  nb::class_<PoLocaleCatalogues>(m, "PoLocaleCatalogues")
      .def(nb::init<nb::handle, const std::vector<LocaleRequest>&, std::optional<std::string>,
                    std::size_t>(),
           nb::arg("document"), nb::arg("locales"), nb::arg("generator").none(),
           nb::arg("spool_memory_budget") = po::kPoSpoolMemoryBytes)
      .def("add_items", &PoLocaleCatalogues::add_items, nb::arg("items"), nb::arg("check").none())
      .def("write", &PoLocaleCatalogues::write, nb::arg("index"), nb::arg("target_path"),
           nb::arg("descriptor"), nb::arg("check").none());
}
