// `PoReader`: streams the units of a gettext PO or POT catalogue to the package in batches of
// (unit_id, Data) pairs and offers the catalogue's header as attributes. Opening, reading and
// projecting run without the interpreter lock on plain records; the Data objects of a batch
// are built once, after the lock is taken back, with the data-model classes looked up once
// per batch.
#include <nanobind/nanobind.h>
#include <nanobind/stl/optional.h>
#include <nanobind/stl/string.h>
#include <nanobind/stl/unordered_map.h>
#include <nanobind/stl/vector.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "interchange_error.hpp"
#include "limits.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/borrow_guard.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/integers.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/release.hpp"
#include "po/mode.hpp"
#include "po/source.hpp"
#include "po/unit_mapping.hpp"
#include "po_output/obsolete_entries.hpp"
#include "po_unit_batch.hpp"
#include "record_binding/unit_placeholder_projector.hpp"
#include "text_signature.hpp"

namespace nb = nanobind;

namespace {

using pavix::nativeformat::kMaxBatchSize;
using pavix::po::PoBatch;
using pavix::po::PoMode;
using pavix::po::PoSource;
using pavix::po::PoUnitMapper;
using pavix::py::BorrowFlag;
using pavix::unit::ReaderHeader;

// An open catalogue and the mapper that hands out its units; the mapper refers to the
// source, so it is declared after it and goes first.
struct OpenCatalogue {
  std::unique_ptr<PoSource> source;
  PoUnitMapper mapper;

  explicit OpenCatalogue(std::unique_ptr<PoSource> opened)
      : source(std::move(opened)), mapper(*source) {}
};

class PoReader {
 public:
  // `plural_forms`: the target locale's gettext Plural-Forms, which a template's plural
  // messages take (po/source.hpp).
  PoReader(const std::string& path, std::optional<std::string> source_locale,
           std::optional<std::string> target_locale, const std::string& mode_text,
           std::optional<std::string> plural_forms) {
    const PoMode mode = pavix::po::parse_po_mode(mode_text);
    std::exception_ptr failure;
    pavix::py::run_released([&] {
      try {
        open_ = std::make_unique<OpenCatalogue>(
            pavix::po::open_po_source(path, source_locale, target_locale, mode, {}, plural_forms));
      } catch (...) {
        failure = std::current_exception();
      }
    });
    if (failure) pavix::nativeformat::raise_interchange_error(failure);
    header_ = open_->source->document;
    open_->mapper.observe_obsolete_entries([this](const pavix::po::NativePoEntry& entry) {
      pavix::po_output::append_obsolete_po_entry(obsolete_entries_, entry);
    });
    if (open_->source->exhausted()) {
      close_po_source();
      finished_ = true;
    }
  }

  // With `projection` (a ProjectionOptions), the placeholders of every unit are projected
  // before its Data is built, so each unit is built once. A failure (of the file or of a
  // unit's projection) after some units comes with the next call, after those units; the
  // source is closed at once either way.
  nb::object read_batch(nb::handle size, nb::handle projection) {
    // A negative size is a wrong type, as for the interpreter's unsigned conversion.
    const std::uint64_t batch_size =
        pavix::py::unsigned_int_argument(size, "argument 'batch_size': non-negative int");
    BorrowFlag::Exclusive borrow(borrow_);
    if (batch_size < 1 || batch_size > kMaxBatchSize) {
      pavix::throw_error(pavix::ErrorCode::batch_size_out_of_range, kMaxBatchSize);
    }
    if (pending_error_) {
      std::exception_ptr error = std::move(pending_error_);
      pending_error_ = nullptr;
      pavix::nativeformat::raise_interchange_error(error);
    }
    if (finished_) return pavix::py::checked(PyList_New(0));
    if (!open_) pavix::throw_error(pavix::ErrorCode::po_reader_closed);
    if (!projection_ || !projection_->same_options(projection)) projection_.emplace(projection);
    PoBatch batch = pavix::py::run_released(
        [&] { return open_->mapper.read_po_entry(static_cast<std::size_t>(batch_size)); });
    std::exception_ptr failure;
    try {
      // A unit that fails to project comes before the read failure, if any, in the file.
      failure = pavix::nativeformat::project_po_units(*projection_, batch.units);
    } catch (...) {
      close_po_source();
      throw;
    }
    if (!failure) failure = batch.error;
    if (failure) {
      // A failed source is never left open, whether or not units came before the failure.
      close_po_source();
      if (batch.units.empty()) pavix::nativeformat::raise_interchange_error(failure);
      pending_error_ = failure;
    } else if (batch.exhausted) {
      close_po_source();
      finished_ = true;
      // Only a catalogue read to its end has its obsolete entries in its extensions: the
      // reading of the whole document gives the same.
      if (!obsolete_entries_.empty()) {
        header_.extensions[std::string(pavix::po_output::kObsoleteEntriesExtension)] =
            std::move(obsolete_entries_);
      }
    }
    nb::object list = pavix::py::checked(PyList_New(static_cast<Py_ssize_t>(batch.units.size())));
    Py_ssize_t index = 0;
    pavix::nativeformat::build_po_units(batch.units, [&](PyObject* id, PyObject* data) {
      PyList_SET_ITEM(list.ptr(), index++,
                      pavix::py::checked(PyTuple_Pack(2, id, data)).release().ptr());
    });
    if (open_) open_->mapper.recycle(std::move(batch.units));
    return list;
  }

  void close() {
    BorrowFlag::Exclusive borrow(borrow_);
    close_po_source();
    pending_error_ = nullptr;
    finished_ = false;
  }

  bool closed() {
    BorrowFlag::Shared borrow(borrow_);
    return !open_;
  }

  // One header field, read under a shared borrow; the header outlives the source.
  template <class Read>
  auto header_field(Read read) {
    BorrowFlag::Shared borrow(borrow_);
    return read(header_);
  }

 private:
  // Closes the file and drops buffers, queued forms, the pending entry and the unit-id
  // registry; the header stays. A second call does nothing.
  void close_po_source() {
    if (!open_) return;
    header_ = std::move(open_->source->document);
    open_.reset();
  }

  BorrowFlag borrow_;
  ReaderHeader header_;
  std::unique_ptr<OpenCatalogue> open_;
  std::exception_ptr pending_error_;
  bool finished_ = false;
  std::string obsolete_entries_;  // the PO text of the obsolete entries read so far
  // The placeholder step of the last projection asked for.
  std::optional<pavix::nativeformat::RecordProjection> projection_;
};

template <class Field>
auto header_attribute(Field field) {
  return [field](PoReader& reader) {
    return reader.header_field([field](const ReaderHeader& header) { return header.*field; });
  };
}

}  // namespace

PAVIX_BINDINGS(po_reader) {
  auto cls =
      nb::class_<PoReader>(m, "PoReader")
          .def(nb::init<const std::string&, std::optional<std::string>, std::optional<std::string>,
                        const std::string&, std::optional<std::string>>(),
               nb::arg("path"), nb::arg("source_locale") = nb::none(),
               nb::arg("target_locale") = nb::none(), nb::arg("mode") = "auto",
               nb::arg("plural_forms") = nb::none())
          .def(
              "read_batch",
              [](PoReader& reader, nb::handle batch_size) {
                return reader.read_batch(batch_size, nb::none());
              },
              nb::arg("batch_size").none() = 256)
          // read_batch with the placeholders of each unit projected as a ProjectionOptions asks.
          .def("_read_projected_batch", &PoReader::read_batch, nb::arg("batch_size").none(),
               nb::arg("projection").none())
          .def("close", &PoReader::close)
          .def_prop_ro("closed", &PoReader::closed)
          .def_prop_ro("source_locale",
                       [](PoReader& reader) {
                         return reader.header_field([](const ReaderHeader& header) {
                           return header.source_locale.value_or(std::string());
                         });
                       })
          .def_prop_ro("target_locale", header_attribute(&ReaderHeader::target_locale))
          .def_prop_ro("source_language", header_attribute(&ReaderHeader::source_language))
          .def_prop_ro("target_language", header_attribute(&ReaderHeader::target_language))
          .def_prop_ro("target_locales", header_attribute(&ReaderHeader::target_locales))
          .def_prop_ro("target_languages", header_attribute(&ReaderHeader::target_languages))
          .def_prop_ro("export_origin", header_attribute(&ReaderHeader::export_origin))
          .def_prop_ro("export_timestamp", header_attribute(&ReaderHeader::export_timestamp))
          .def_prop_ro("extensions", header_attribute(&ReaderHeader::extensions));
  pavix::nativeformat::set_method_signature(
      cls, "read_batch", "read_batch($self, batch_size=...)\n--\n\n", {"batch_size"});
  pavix::nativeformat::set_method_signature(cls, "close", "close($self)\n--\n\n");
}
