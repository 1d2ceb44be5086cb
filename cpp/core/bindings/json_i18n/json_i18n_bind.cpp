// pavixcore.json_i18n: the string-leaf walk, the locale-root scan, the target index and the
// unit stream of the JSON i18n reader. The Python modules pavix.parsers.json_i18n.streaming
// and .extraction forward to these names.
#include <nanobind/nanobind.h>
#include <nanobind/stl/string.h>
#include <nanobind/stl/unique_ptr.h>

#include <exception>
#include <optional>
#include <vector>

#include "bindings/importers/batches_ahead.hpp"
#include "bindings/importers/unit_map_builder.hpp"
#include "bindings/json_i18n/leaf_iterators.hpp"
#include "bindings/json_i18n/leaf_source.hpp"
#include "bindings/json_i18n/target_index_object.hpp"
#include "bindings/json_i18n/unit_stream.hpp"
#include "json_i18n/limits.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/borrow_guard.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/iterator_protocol.hpp"
#include "pavix/py/module_attribute.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/text.hpp"

namespace nb = nanobind;
using namespace pavix::json_i18n;
using namespace pavix::json_i18n::binding;
namespace py = pavix::py;
using Busy = py::BorrowFlag::Exclusive;

namespace {

// Looked up where the class is made: its public path loads every reader.
const py::ModuleAttribute kLocaleRoot{"pavix._formats.json_i18n.streaming", "LocaleRoot"};

// A leaf iterator and the index its leaves are keyed with (if any), held by one call.
class IteratorBorrowed {
 public:
  explicit IteratorBorrowed(PyLeafIterator& self) : iterator_(self.borrow) {
    if (IndexObject* index = self.cursor->index()) index_.emplace(index->borrow());
  }

 private:
  Busy iterator_;
  std::optional<Busy> index_;
};

std::unique_ptr<PyLeafIterator> make_iterator(std::unique_ptr<LeafIterator> cursor,
                                              LeafShape shape) {
  auto it = std::make_unique<PyLeafIterator>();
  it->cursor = std::move(cursor);
  it->shape = shape;
  return it;
}

nb::tuple locale_root_objects(const std::vector<LocaleRoot>& roots) {
  nb::object cls = py::current_value(kLocaleRoot);
  nb::list result;
  for (const LocaleRoot& root : roots)
    result.append(cls(py::to_str_keeping_surrogates(root.locale),
                      py::to_str_keeping_surrogates(root.member_name), root.occurrence));
  return nb::tuple(result);
}

nb::tuple inspect_roots(nb::object filepath) {
  expect_path(filepath);
  OpenedFile file(filepath);
  ReaderLimits limits = current_limits();
  // The whole file is scanned without the lock.
  std::vector<LocaleRoot> roots = file.run([&] {
    return py::run_released([&] { return inspect_locale_roots(file.reader(), limits); });
  });
  file.close();
  return locale_root_objects(roots);
}

void expect_root(nb::object reader_object) {
  auto& reader = nb::cast<pavix::io::binding::StreamReader&>(reader_object);
  const Busy reading(reader.borrow());
  translated([&] { expect_object_root(reader.engine()); }, &reader.source(), &reader.engine());
}

// Leaves made into records a batch at a time before they are projected and built on the
// next thread: a batch small enough that its records are still in the processor's caches
// when that thread reads them (larger ones were read back from memory, which cost more than
// the hand-over of more batches). The first batch, read and projected before the workers
// start, is kept as short.
constexpr std::size_t kBatchUnits = 512;
constexpr std::size_t kFirstBatchUnits = 512;

// A batch of leaf units as a worker made them.
struct LeafBatch {
  std::vector<LeafUnit> units;
  pavix::unit::PackedBatchCodes codes;       // the units' inline codes, packed as projected
  pavix::nativeformat::WorkerDeferred made;  // their deferred values, made by the worker
  std::exception_ptr projection_failure;     // units stop before the unit that failed
  std::exception_ptr read_failure;           // after the units read before it
  bool last = false;
};

// The unit map of a UnitStream's units (same arguments), as collecting its projected pairs
// makes it: each batch of leaves is read, keyed and made into records on one worker, then
// projected and its units' packed values made on another, without the interpreter lock,
// while the caller builds and merges the batch before it (importers add_batches_pipelined,
// UnitMapBuilder); the caller's thread only builds the Data.
// A failure of the reader is raised after the units before it; the stream (and with it the
// index) is closed however the call ends. Returns (the unit map, the non-string leaves of
// the source skipped). With `settle_layout`, a whole source file is read before its layout is
// known (UnitStream::settle_layout): a multilingual one gives (None, its locale roots).
nb::object materialize_units(nb::object index, nb::object filepath, nb::object root,
                             nb::list target_files, nb::object target_locale, nb::handle options,
                             nb::handle native_syntax, nb::handle bar, bool settle_layout) {
  // Held until the workers have stopped: the bar's update runs interpreter code meanwhile.
  const Busy reading(nb::cast<IndexObject&>(index).borrow());
  UnitStream stream(std::move(index), std::move(filepath), std::move(root), std::move(target_files),
                    std::move(target_locale));
  if (settle_layout) stream.settle_layout();
  pavix::importers::bindings::UnitMapBuilder units(options, native_syntax, bar);
  // The reader checks every byte as UTF-8, lone surrogates of escapes kept as three-byte
  // sequences.
  units.classes().keep_surrogates();
  units.classes().trust_checked_utf8();
  // A leaf's unit carries the extensions make_record writes, "input_format" and "json_path":
  // no XLIFF identity, no gettext flag line.
  units.without_identities();
  units.placeholders().without_flag_lines();
  // Without the lock: the next batch into `spare`'s storage, the short first one when `first`.
  auto read_batch = [&](std::vector<LeafUnit> spare, bool first) {
    const std::size_t most = first ? kFirstBatchUnits : kBatchUnits;
    LeafBatch batch;
    batch.units = std::move(spare);
    batch.units.resize(most);
    std::size_t filled = 0;
    try {
      while (filled < most && stream.read_record(batch.units[filled])) ++filled;
    } catch (...) {
      batch.read_failure = std::current_exception();
    }
    // The leaves of a multilingual file read so far are no units of it.
    batch.units.resize(stream.several_locale_roots() ? 0 : filled);
    batch.last = filled < most || batch.read_failure;
    return batch;
  };
  try {
    translated(
        [&] { pavix::importers::bindings::add_batches_pipelined<LeafBatch>(units, read_batch); });
  } catch (...) {
    try {
      stream.close();
    } catch (nb::python_error&) {
    }
    throw;
  }
  stream.close();
  if (const auto& roots = stream.several_locale_roots())
    return nb::make_tuple(nb::none(), locale_root_objects(*roots));
  return nb::make_tuple(units.map(), stream.skipped_leaves());
}

}  // namespace

PAVIX_BINDINGS(json_i18n) {
  nb::module_ sub =
      pavix::bind::submodule(m, "json_i18n", "String leaves, locale roots, target index");
  sub.attr("MAX_JSON_DEPTH") = kMaxJsonDepth;

  nb::class_<PyLeafIterator> py_leaf_iterator_class(sub, "LeafIterator");
  pavix::py::bind_iterator(py_leaf_iterator_class, [](PyLeafIterator& self) {
    const IteratorBorrowed busy(self);
    return self.cursor->next_item(self.shape);
  });
  py_leaf_iterator_class.def("close", [](PyLeafIterator& self) {
    const IteratorBorrowed busy(self);
    self.cursor->close();
  });

  sub.def(
      "iter_string_leaves",
      [](nb::object filepath) {
        return make_iterator(LeafIterator::whole_file(std::move(filepath)), LeafShape::leaf);
      },
      nb::arg("filepath").none());
  sub.def(
      "iter_selected_root_leaves",
      [](nb::object filepath, nb::object selections) {
        return make_iterator(LeafIterator::selected_roots(std::move(filepath), selections),
                             LeafShape::selected);
      },
      nb::arg("filepath").none(), nb::arg("selections").none());
  sub.def(
      "iter_object",
      [](nb::object reader, nb::tuple path, size_t depth) {
        return make_iterator(LeafIterator::object_of(std::move(reader), path, depth),
                             LeafShape::leaf);
      },
      nb::arg("reader"), nb::arg("path"), nb::arg("depth"));
  sub.def("expect_object_root", &expect_root, nb::arg("reader"));
  sub.def("inspect_locale_roots", &inspect_roots, nb::arg("filepath").none());

  nb::class_<IndexObject>(sub, "JsonI18nIndex")
      .def(nb::init<>())
      .def("__enter__", [](nb::handle self) { return nb::borrow(self); })
      .def(
          "__exit__",
          [](IndexObject& self, nb::handle, nb::handle, nb::handle) {
            const Busy busy(self.borrow());
            self.close();
            return false;
          },
          nb::arg("exc_type").none(), nb::arg("exc_value").none(), nb::arg("traceback").none())
      .def("close",
           [](IndexObject& self) {
             const Busy busy(self.borrow());
             self.close();
           })
      .def(
          "add_target_file",
          [](IndexObject& self, nb::handle locale, nb::handle filepath) {
            const Busy busy(self.borrow());
            return self.add_target_file(locale, filepath);
          },
          nb::arg("locale").none(), nb::arg("filepath").none())
      .def(
          "add_multilingual_targets",
          [](IndexObject& self, nb::handle filepath, nb::handle roots) {
            const Busy busy(self.borrow());
            return self.add_multilingual_targets(filepath, roots);
          },
          nb::arg("filepath").none(), nb::arg("roots"))
      .def(
          "iter_source_file",
          [](nb::handle self, nb::object filepath) {
            auto cursor = LeafIterator::whole_file(std::move(filepath));
            cursor->key_with(nb::borrow(self), &nb::cast<IndexObject&>(self),
                             std::string(kSourceScope));
            return make_iterator(std::move(cursor), LeafShape::keyed);
          },
          nb::arg("filepath").none())
      .def(
          "iter_multilingual_source",
          [](nb::handle self, nb::object filepath, nb::handle root) {
            nb::dict selections;
            selections[nb::make_tuple(root.attr("member_name"), root.attr("occurrence"))] =
                root.attr("locale");
            auto cursor = LeafIterator::selected_roots(std::move(filepath), selections);
            cursor->key_with(nb::borrow(self), &nb::cast<IndexObject&>(self),
                             std::string(kSourceScope));
            return make_iterator(std::move(cursor), LeafShape::keyed);
          },
          nb::arg("filepath").none(), nb::arg("root"))
      .def(
          "targets_for",
          [](IndexObject& self, nb::handle flat_key) {
            const Busy busy(self.borrow());
            return self.targets_for(flat_key);
          },
          nb::arg("flat_key").none())
      .def(
          "_unique_key",
          [](IndexObject& self, nb::handle scope, nb::handle flat_key) {
            const Busy busy(self.borrow());
            py::TextReader texts;
            return py::to_str_keeping_surrogates(
                self.unique_key(texts.text(scope), texts.text(flat_key)));
          },
          nb::arg("scope").none(), nb::arg("flat_key").none())
      .def(
          "_next_suffix",
          [](IndexObject& self, nb::handle scope, nb::handle flat_key) {
            const Busy busy(self.borrow());
            py::TextReader texts;
            return self.next_suffix(texts.text(scope), texts.text(flat_key));
          },
          nb::arg("scope").none(), nb::arg("flat_key").none());

  auto unit_stream_class =
      nb::class_<UnitStream>(sub, "UnitStream")
          .def(nb::init<nb::object, nb::object, nb::object, nb::list, nb::object>(),
               nb::arg("index"), nb::arg("filepath").none(), nb::arg("root").none(),
               nb::arg("target_files"), nb::arg("target_locale").none());
  pavix::py::bind_iterator(unit_stream_class, [](UnitStream& self) {
    const UnitStream::Borrowed busy(self);
    return self.next();
  });
  unit_stream_class.def("close", [](UnitStream& self) {
    const UnitStream::Borrowed busy(self);
    self.close();
  });
  unit_stream_class.def_prop_ro("skipped_leaves", &UnitStream::skipped_leaves);
  sub.def("materialize_units", &materialize_units, nb::arg("index"), nb::arg("filepath").none(),
          nb::arg("root").none(), nb::arg("target_files"), nb::arg("target_locale").none(),
          nb::arg("options").none(), nb::arg("native_syntax").none(), nb::arg("bar").none(),
          nb::arg("settle_layout") = false);
}
