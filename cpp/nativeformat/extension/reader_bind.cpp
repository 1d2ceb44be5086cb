// `Reader`: streams the translation units of a TMX or XLIFF file to the package in batches
// of eight-item tuples (is_complex, unit_id, source, target, targets, status, extensions,
// fragment) and offers the document header as attributes. File work runs without the
// interpreter lock; tuples are built after it is taken back. A stream may instead ask for
// finished units: a batch of simple units is projected and built in one pass.
#include <nanobind/nanobind.h>
#include <nanobind/stl/optional.h>
#include <nanobind/stl/string.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "conversion/materialize.hpp"
#include "gettext_plural_forms.hpp"
#include "interchange_error.hpp"
#include "limits.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/borrow_guard.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/integers.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/text.hpp"
#include "pavix/py/valid_utf8_str.hpp"
#include "po/plural_rule.hpp"
#include "record_binding/data_model.hpp"
#include "record_binding/record_building.hpp"
#include "record_binding/unit_placeholder_projector.hpp"
#include "record_units.hpp"
#include "text_signature.hpp"
#include "tmx_xliff/record_reader.hpp"

namespace nb = nanobind;

namespace {

using pavix::nativeformat::kMaxBatchSize;
using pavix::py::BorrowFlag;
using pavix::tmx_xliff::Format;
using pavix::tmx_xliff::Mode;
using pavix::tmx_xliff::NativeXmlRecord;
using pavix::tmx_xliff::ReaderHeader;
using pavix::tmx_xliff::XmlRecordReader;

// Takes over a new reference from a C API call and turns null into the pending Python exception. A
// borrowed reference must not be passed in, since the returned object releases it at the end of
// its life.
nb::object checked(PyObject* object) {
  if (object == nullptr) pavix::py::throw_pending();
  return nb::steal(object);
}

// Gives null with a Python error set when the text is not valid UTF-8 or memory runs out, so
// callers wrap the result in `checked`.
PyObject* new_str(const std::string& text) {
  return PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
}

// Record texts: the reader hands out only UTF-8 it has checked.
PyObject* record_str(const std::string& text) {
  return pavix::py::str_from_valid_utf8(text);
}

// An absent text becomes None, while an empty one stays an empty str.
nb::object optional_str(const std::optional<std::string>& text) {
  return text ? checked(new_str(*text)) : nb::none();
}

// The slots of a new list start as null and PyList_SET_ITEM takes over the reference given to it,
// hence the release(). If a later text fails, the list frees the entries already set and skips the
// null ones.
nb::object str_list(const std::vector<std::string>& texts) {
  nb::object list = checked(PyList_New(static_cast<Py_ssize_t>(texts.size())));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    PyList_SET_ITEM(list.ptr(), i, checked(new_str(texts[i])).release().ptr());
  }
  return list;
}

// Texts that repeat from record to record (extension keys, locales, status values) are made
// once per batch and shared; see DataModelClasses::key.
nb::object shared_str(const pavix::nativeformat::DataModelClasses& shared,
                      const std::string& text) {
  return checked(shared.key(text));
}

// PyDict_SetItem takes references of its own, so `k` and `v` keep theirs and drop them after each
// round. Using release() here, as the list code does, would leak both objects.
nb::object str_dict(const pavix::nativeformat::DataModelClasses& shared,
                    const pavix::tmx_xliff::StringMap& map) {
  nb::object dict = checked(PyDict_New());
  for (const auto& [key, value] : map) {
    nb::object k = shared_str(shared, key);
    nb::object v = checked(record_str(value));
    if (PyDict_SetItem(dict.ptr(), k.ptr(), v.ptr()) < 0) pavix::py::throw_pending();
  }
  return dict;
}

// The NativeXmlRecord tuple of one record.
nb::object record_tuple(const pavix::nativeformat::DataModelClasses& shared,
                        const NativeXmlRecord& record) {
  nb::object targets = checked(PyList_New(static_cast<Py_ssize_t>(record.targets.size())));
  for (std::size_t i = 0; i < record.targets.size(); ++i) {
    nb::object locale = shared_str(shared, record.targets[i].first);
    nb::object text = checked(record_str(record.targets[i].second));
    PyList_SET_ITEM(targets.ptr(), i,
                    checked(PyTuple_Pack(2, locale.ptr(), text.ptr())).release().ptr());
  }
  // The fragment is raw bytes rather than str, and None when the record carries none.
  nb::object fragment =
      record.fragment
          ? checked(PyBytes_FromStringAndSize(record.fragment->data(),
                                              static_cast<Py_ssize_t>(record.fragment->size())))
          : nb::none();
  // The order here is the tuple's layout for the package. Every item has an owner before the tuple
  // is made, so a failure halfway releases the items built so far.
  nb::object items[8] = {nb::bool_(record.is_complex),
                         checked(record_str(record.unit_id)),
                         checked(record_str(record.source)),
                         record.target ? checked(record_str(*record.target)) : nb::none(),
                         std::move(targets),
                         shared_str(shared, record.status),
                         str_dict(shared, record.extensions),
                         std::move(fragment)};
  nb::object tuple = checked(PyTuple_New(8));
  // Nothing in this loop can fail, so the tuple is never returned with an empty slot.
  for (int i = 0; i < 8; ++i) PyTuple_SET_ITEM(tuple.ptr(), i, items[i].release().ptr());
  return tuple;
}

// Holds one open file and moves through a few states. While `state_` is set, batches are read from
// it; at the end of input it is dropped and `finished_` is set, so later reads give nothing. After
// a read error it is dropped too, and `deferred_` may hold the error for the next call. With all
// three clear the reader is closed and reading raises. The header is copied out whenever `state_`
// goes, so the header attributes work in each of these states.
class Reader {
 public:
  Reader(const std::string& path, const std::string& format_name,
         std::optional<std::string> source_language, std::optional<std::string> target_language,
         const std::string& mode)
      : path_(path) {
    pavix::tmx_xliff::ReaderOptions options;
    if (format_name == "xliff") {
      options.format = Format::kXliff;
    } else if (format_name == "tmx") {
      options.format = Format::kTmx;
      tmx_ = true;
    } else {
      pavix::throw_error(pavix::ErrorCode::interchange_format_unknown, format_name);
    }
    if (mode == "text_status") {
      options.mode = Mode::kTextStatus;
    } else if (mode == "full") {
      options.mode = Mode::kFull;
    } else if (mode == "text") {
      options.mode = Mode::kText;
    } else {
      pavix::throw_error(pavix::ErrorCode::reading_mode_unknown, mode);
    }
    // Taken before `options` is moved into the reader below; read_units derives its rules from it
    // later.
    mode_ = options.mode;
    options.source_language = std::move(source_language);
    options.target_language = std::move(target_language);
    // The exception is caught inside the released section and raised after it, because making a
    // Python exception needs the interpreter lock.
    std::exception_ptr failure;
    pavix::py::run_released([&] {
      try {
        state_ = XmlRecordReader::open(path, std::move(options));
      } catch (...) {
        failure = std::current_exception();
      }
    });
    if (failure) pavix::nativeformat::raise_interchange_error(failure);
    saved_header_ = state_->header();
    // A file with nothing to read is released at once and marked finished, so the first read_batch
    // gives an empty list instead of the error for a closed reader.
    if (state_->end_of_input()) {
      release_state();
      finished_ = true;
    }
  }

  nb::object read_batch(nb::handle size) {
    // The size is converted before the borrow is taken, so a wrong type fails without touching the
    // reader's state.
    const std::int64_t batch_size = pavix::py::int_argument(size, "argument 'batch_size': int");
    BorrowFlag::Exclusive borrow(borrow_);
    return record_tuples(next_batch(batch_size));
  }

  // The next batch as (True, [(unit id, Data), ...]) when every unit of it can be built
  // here: read, projected as `projection` (a ProjectionOptions) asks and built once, with
  // "domain" set when `domain` is a non-empty str. The forms of an XLIFF gettext plural
  // message find their root in `plural_roots`, the dict the core extension's XLIFF reader
  // keeps its roots in. Otherwise (units for the full unit parser, a projection that fails)
  // it is (False, records) as read_batch gives them, for the full unit parser and the
  // projection to handle one by one. Simple units carry no inline codes, so tag rendering
  // leaves them as they are. Plural forms carry the Plural-Forms of `plural_metadata`, the
  // metadata JSON of the catalogue the file was made from (None: none).
  nb::object read_units(nb::handle size, nb::handle projection, nb::handle domain,
                        nb::handle plural_roots, nb::handle plural_metadata) {
    // The projection, the domain and the plural roots are checked before next_batch, so a wrong
    // type in one of them raises without using up records of the file.
    pavix::nativeformat::RecordProjection placeholders(projection);
    std::optional<std::string> unit_domain;
    if (!domain.is_none()) {
      pavix::py::expect_str(domain, "domain: str");
      unit_domain = pavix::py::utf8_copy(domain);
    }
    // Only XLIFF needs the dict: for TMX a default GettextPluralForms is made below and
    // `plural_roots` is ignored, so None is accepted there.
    if (!tmx_ && !PyDict_Check(plural_roots.ptr()))
      pavix::py::throw_expected("plural_roots: dict", plural_roots.ptr());
    const std::int64_t batch_size = pavix::py::int_argument(size, "argument 'batch_size': int");
    BorrowFlag::Exclusive borrow(borrow_);
    pavix::tmx_xliff::RecordBatch batch = next_batch(batch_size);
    // One record that cannot be built here sends the whole batch down the tuple road: with 255
    // simple records and 1 other, all 256 come back as tuples. The empty test is needed because
    // all_of is true for an empty range; with it, the end of the file is reported as (False, []).
    if (batch.records.empty() ||
        !std::all_of(batch.records.begin(), batch.records.end(), [](const NativeXmlRecord& record) {
          return pavix::nativeformat::builds_natively(record);
        }))
      return nb::make_tuple(false, record_tuples(std::move(batch)));
    // The flags are positional. The first is true for XLIFF, the second for every mode but "text",
    // the third for "full" alone; "text_status" on an XLIFF file thus starts with true, true,
    // false.
    pavix::nativeformat::RecordUnitRules rules{!tmx_, mode_ != Mode::kText, mode_ == Mode::kFull,
                                               unit_domain, true};
    pavix::nativeformat::GettextPluralForms plural_forms =
        tmx_ ? pavix::nativeformat::GettextPluralForms()
             : pavix::nativeformat::GettextPluralForms(pavix::py::Ref::borrow(plural_roots.ptr()));
    if (!plural_metadata.is_none()) {
      pavix::py::expect_str(plural_metadata, "plural_metadata: str");
      plural_forms.carry_rule(
          pavix::po::carried_plural_rule_of_metadata(pavix::py::utf8_view(plural_metadata)));
    }
    // The build loop below pairs units[i] with batch.records[i] to find the unit id, so each
    // record has to append exactly one unit, in order.
    std::vector<pavix::unit::UnitRecord> units;
    units.reserve(batch.records.size());
    // Each record is passed as a copy, since the originals are still needed: for the tuples if the
    // projection fails, and for the unit ids when the pairs are built.
    for (const NativeXmlRecord& record : batch.records)
      pavix::nativeformat::append_record_unit(NativeXmlRecord(record), rules, units, plural_forms);
    // Holds the codes of all units of the batch; the build loop picks those of unit i by its
    // index, so `codes` must live until the last Data object is built.
    pavix::unit::PackedBatchCodes codes;
    // A failure of prepare() is handled like one of project(): the exception is dropped here and
    // the records, already taken from the file, go back as tuples so that none is lost.
    try {
      placeholders.prepare();
      placeholders.project(
          units, [](pavix::unit::UnitRecord& unit) -> pavix::unit::UnitRecord& { return unit; },
          codes);
    } catch (...) {
      // The unit-by-unit road raises this failure at its own unit, after the ones before it.
      return nb::make_tuple(false, record_tuples(std::move(batch)));
    }
    // Looked up once for the batch and used for every unit in it.
    const auto classes = pavix::nativeformat::load_data_classes();
    nb::object list = checked(PyList_New(static_cast<Py_ssize_t>(units.size())));
    // Collects the Data objects in unit order alongside the list, because batch_built takes them
    // all together at the end.
    std::vector<pavix::py::Ref> built;
    built.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
      nb::object id = checked(record_str(batch.records[i].unit_id));
      nb::object data = checked(pavix::nativeformat::build_data_object(
          classes, units[i], pavix::nativeformat::PackedUnitCodes(&codes, i)));
      built.push_back(pavix::py::Ref::borrow(data.ptr()));
      PyList_SET_ITEM(list.ptr(), i,
                      checked(PyTuple_Pack(2, id.ptr(), data.ptr())).release().ptr());
    }
    // Runs only after every Data object exists. A batch that fell back to tuples, or whose
    // building threw, does not get here.
    plural_forms.batch_built(built);
    return nb::make_tuple(true, list);
  }

  // The header stays readable. Clearing `finished_` and the kept error means that a read after
  // close() raises the error for a closed reader, even where it would have given an empty list or
  // the kept error before.
  void close() {
    BorrowFlag::Exclusive borrow(borrow_);
    release_state();
    deferred_ = nullptr;
    finished_ = false;
  }

  // Also true without a call of close(): the end of input and a read error both drop `state_`,
  // even while an error still waits in `deferred_`.
  bool closed() {
    BorrowFlag::Shared borrow(borrow_);
    return !state_;
  }

  // Reads one header field under a shared borrow.
  template <class Read>
  nb::object header_field(Read read) {
    BorrowFlag::Shared borrow(borrow_);
    // Uses the reader's own header while the file is open and the copy made by release_state
    // afterwards.
    return read(state_ ? state_->header() : saved_header_);
  }

 private:
  // The next records of the file (none at its end); a read error after some records is kept
  // for the next call, which raises it.
  pavix::tmx_xliff::RecordBatch next_batch(std::int64_t batch_size) {
    // The size stays signed up to this test: -1 cast to size_t first would become a huge count.
    // The test comes before the others, so a bad size leaves a kept error waiting for the next
    // call.
    if (batch_size < 1 || batch_size > static_cast<std::int64_t>(kMaxBatchSize)) {
      pavix::throw_error(pavix::ErrorCode::batch_size_out_of_range, kMaxBatchSize);
    }
    // The error is cleared before it is raised, so it comes once. A further call finds no `state_`
    // and `finished_` still false, and raises the error for a closed reader.
    if (deferred_) {
      std::exception_ptr error = std::move(deferred_);
      deferred_ = nullptr;
      pavix::nativeformat::raise_interchange_error(error, path_, deferred_location_);
    }
    // Must come before the test of `state_`, which is null at the end of the file as well; the
    // other way round, reading past the end would raise instead of giving an empty batch.
    if (finished_) return {};
    if (!state_) pavix::throw_error(pavix::ErrorCode::interchange_reader_closed);
    // The interpreter lock is free during the read, so other Python threads can run. The exclusive
    // borrow held by read_batch and read_units keeps close() and the attributes off `state_`
    // meanwhile.
    pavix::tmx_xliff::RecordBatch batch = pavix::py::run_released(
        [&] { return state_->read_batch(static_cast<std::size_t>(batch_size)); });
    // Asked for 10 records, a read that fails after 4 returns those 4 now and keeps the error for
    // the next call; one that fails before the first record raises at once. The file is released
    // first, so it is closed either way.
    if (batch.error) {
      release_state();
      if (batch.records.empty())
        pavix::nativeformat::raise_interchange_error(batch.error, path_, batch.error_location);
      deferred_ = batch.error;
      deferred_location_ = std::move(batch.error_location);
    } else if (batch.end_of_input) {
      // The last records and the end may arrive together: they are returned now, and the next call
      // gives an empty batch.
      release_state();
      finished_ = true;
    }
    return batch;
  }

  // The class table is loaded once per call, so a key, locale or status that repeats across the
  // records of this batch can share one str.
  nb::object record_tuples(pavix::tmx_xliff::RecordBatch batch) {
    const auto shared = pavix::nativeformat::load_data_classes();
    nb::object list = checked(PyList_New(static_cast<Py_ssize_t>(batch.records.size())));
    for (std::size_t i = 0; i < batch.records.size(); ++i) {
      PyList_SET_ITEM(list.ptr(), i, record_tuple(shared, batch.records[i]).release().ptr());
    }
    return list;
  }

  // The header is copied before the reader that owns it is destroyed. A second call returns early
  // and leaves the saved copy as it is.
  void release_state() {
    if (!state_) return;
    saved_header_ = state_->header();
    state_.reset();
  }

  BorrowFlag borrow_;
  std::unique_ptr<XmlRecordReader> state_;
  ReaderHeader saved_header_;
  std::exception_ptr deferred_;
  // Has a meaning only while `deferred_` is set; both are written together in next_batch.
  std::string deferred_location_;
  std::string path_;
  bool tmx_ = false;
  Mode mode_ = Mode::kFull;
  // Tells the end of the file from a closed reader, as `state_` is null in both cases.
  bool finished_ = false;
};

}  // namespace

// The none() marks let None through to the methods, whose own checks then accept it or raise their
// own message.
PAVIX_BINDINGS(tmx_xliff_reader) {
  auto cls =
      nb::class_<Reader>(m, "Reader")
          .def(nb::init<const std::string&, const std::string&, std::optional<std::string>,
                        std::optional<std::string>, const std::string&>(),
               nb::arg("path"), nb::arg("format_name"), nb::arg("source_language") = nb::none(),
               nb::arg("target_language") = nb::none(), nb::arg("mode") = "full")
          .def("read_batch", &Reader::read_batch, nb::arg("batch_size").none() = 256)
          .def("_read_units", &Reader::read_units, nb::arg("batch_size").none(),
               nb::arg("projection").none(), nb::arg("domain").none(),
               nb::arg("plural_roots").none() = nb::none(),
               nb::arg("plural_metadata").none() = nb::none())
          .def("close", &Reader::close)
          .def_prop_ro("closed", &Reader::closed)
          .def_prop_ro("version",
                       [](Reader& r) {
                         // The Python object is built inside the callback, while the shared borrow
                         // is held, so the header cannot change under it.
                         return r.header_field(
                             [](const ReaderHeader& h) { return checked(new_str(h.version)); });
                       })
          .def_prop_ro("source_locale",
                       [](Reader& r) {
                         // None when the header has no such value; the version and export fields
                         // are plain strings and always give a str.
                         return r.header_field(
                             [](const ReaderHeader& h) { return optional_str(h.source_locale); });
                       })
          .def_prop_ro("target_locale",
                       [](Reader& r) {
                         return r.header_field(
                             [](const ReaderHeader& h) { return optional_str(h.target_locale); });
                       })
          .def_prop_ro("source_language",
                       [](Reader& r) {
                         return r.header_field(
                             [](const ReaderHeader& h) { return optional_str(h.source_language); });
                       })
          .def_prop_ro("target_language",
                       [](Reader& r) {
                         return r.header_field(
                             [](const ReaderHeader& h) { return optional_str(h.target_language); });
                       })
          .def_prop_ro("target_locales",
                       [](Reader& r) {
                         // Each access builds a new list, so changing the result in Python does
                         // not alter the header.
                         return r.header_field(
                             [](const ReaderHeader& h) { return str_list(h.target_locales); });
                       })
          .def_prop_ro("target_languages",
                       [](Reader& r) {
                         return r.header_field(
                             [](const ReaderHeader& h) { return str_list(h.target_languages); });
                       })
          .def_prop_ro("export_origin",
                       [](Reader& r) {
                         return r.header_field([](const ReaderHeader& h) {
                           return checked(new_str(h.export_origin));
                         });
                       })
          .def_prop_ro("export_timestamp",
                       [](Reader& r) {
                         return r.header_field([](const ReaderHeader& h) {
                           return checked(new_str(h.export_timestamp));
                         });
                       })
          .def_prop_ro("extensions", [](Reader& r) {
            // A new dict on each access as well. The class table is loaded here only because
            // str_dict makes its keys through it.
            return r.header_field([](const ReaderHeader& h) {
              return str_dict(pavix::nativeformat::load_data_classes(), h.extensions);
            });
          });
  pavix::nativeformat::set_method_signature(
      cls, "read_batch", "read_batch($self, batch_size=...)\n--\n\n", {"batch_size"});
  pavix::nativeformat::set_method_signature(cls, "close", "close($self)\n--\n\n");
}
