// pavixcore.exporters_json_i18n: JSON i18n files written natively into the atomic output's
// descriptor, flat straight from a document's units or flat and nested from the key tree
// spool. Units are read here a batch at a time with the interpreter lock held, then projected
// and written without it; the member value is the unit's target for the locale when it has
// text, else its source.
#include <nanobind/nanobind.h>
#include <nanobind/stl/optional.h>
#include <nanobind/stl/string.h>
#include <nanobind/stl/vector.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bindings/exporters/projected_unit.hpp"
#include "bindings/exporters/unit_batches.hpp"
#include "bindings/io/output_file.hpp"
#include "exporters/json_i18n_grouping.hpp"
#include "exporters/json_i18n_output.hpp"
#include "exporters/json_i18n_spool.hpp"
#include "io/json_tree.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/borrow_guard.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/import_module.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/record.hpp"
#include "pavix/py/record_field.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/selected_target.hpp"
#include "pavix/py/signals.hpp"
#include "pavix/py/text.hpp"
#include "record_binding/deferred_extensions.hpp"
#include "record_binding/deferred_tags.hpp"
#include "unit/settled_translations.hpp"

namespace nb = nanobind;

namespace {

using pavix::ErrorCode;
using pavix::throw_error;
using pavix::exporters::record_text;
using pavix::py::Ref;
using Busy = pavix::py::BorrowFlag::Exclusive;
namespace ex = pavix::exporters;

const pavix::record::NativeFields kDataFields{
    "Data", {"source", "target", "targets", "extensions", "tags"}};

PyObject* empty_dict() {
  static PyObject* const dict = PyDict_New();
  return dict;
}

using Field = pavix::py::RecordField;

const Field& source_field() {
  static const Field field("source", kDataFields, 0);
  return field;
}
const Field& target_field() {
  static const Field field("target", kDataFields, 1);
  return field;
}
const Field& targets_field() {
  static const Field field("targets", kDataFields, 2, empty_dict());
  return field;
}
const Field& extensions_field() {
  static const Field field("extensions", kDataFields, 3, empty_dict());
  return field;
}
const Field& tags_field() {
  static const Field field("tags", kDataFields, 4);
  return field;
}

PyObject* data_type() {
  static PyObject* type = [] {
    nb::object module = pavix::py::checked(pavix::py::import_module("pavix.data.structure"));
    nb::object data = module.attr("Data");
    return data.release().ptr();
  }();
  return type;
}

// The (unit id, Data) pair `item`, or a TypeError.
std::pair<PyObject*, PyObject*> checked_pair(PyObject* item) {
  if (!PyTuple_CheckExact(item) || PyTuple_GET_SIZE(item) != 2 ||
      !PyUnicode_Check(PyTuple_GET_ITEM(item, 0)) ||
      !PyObject_TypeCheck(PyTuple_GET_ITEM(item, 1), reinterpret_cast<PyTypeObject*>(data_type())))
    throw_error(ErrorCode::unit_pair_expected);
  return {PyTuple_GET_ITEM(item, 0), PyTuple_GET_ITEM(item, 1)};
}

std::optional<std::string_view> optional_text(PyObject* value) {
  if (value == Py_None) return std::nullopt;
  return pavix::py::utf8_view(value);
}

Ref locale_key(const std::string& locale) {
  Ref key(PyUnicode_FromStringAndSize(locale.data(), static_cast<Py_ssize_t>(locale.size())));
  if (!key) pavix::py::throw_pending();
  return key;
}

void run_check(nb::handle check) {
  if (!check.is_none()) check();
}

bool is_json_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The components of `text` when it is an array of strings without escapes (as the reader
// stores a path), viewing `text`; false for anything else, which the JSON parser decides.
bool plain_path(std::string_view text, std::vector<std::string_view>& parts) {
  parts.clear();
  std::size_t at = 0;
  auto skip_space = [&] {
    while (at < text.size() && is_json_space(text[at])) ++at;
  };
  auto take = [&](char wanted) {
    skip_space();
    if (at == text.size() || text[at] != wanted) return false;
    ++at;
    return true;
  };
  if (!take('[')) return false;
  skip_space();
  if (at < text.size() && text[at] == ']') {
    ++at;
    skip_space();
    return at == text.size();
  }
  for (;;) {
    if (!take('"')) return false;
    const std::size_t start = at;
    while (at < text.size() && text[at] != '"') {
      const auto byte = static_cast<unsigned char>(text[at]);
      if (byte == '\\' || byte < 0x20) return false;
      ++at;
    }
    if (at == text.size()) return false;
    parts.push_back(text.substr(start, at - start));
    ++at;
    if (take(',')) continue;
    if (!take(']')) return false;
    skip_space();
    return at == text.size();
  }
}

// The path the "json_path" extension of a unit names when that is a JSON array of texts:
// viewed in `parts` (the text kept alive in `held`) when plainly written, else copied into
// `owned`; false when it names none.
bool stored_path(PyObject* unit, std::vector<std::string_view>& parts,
                 std::vector<std::string>& owned, bool& is_owned, std::vector<Ref>& held) {
  static PyObject* const json_path = PyUnicode_InternFromString("json_path");
  Ref extensions = extensions_field().read_keeping_deferred(unit);
  std::string_view text;
  PyObject* stored = nullptr;  // the path's `str`, when the extensions are made
  if (!PyDict_Check(extensions.get())) {
    // Still packed: read where it lies (a stand-in this copy cannot read is made).
    const auto packed =
        pavix::nativeformat::deferred_extension_value(extensions.get(), "json_path");
    if (packed) {
      if (!*packed || (*packed)->empty()) return false;
      text = **packed;
    } else {
      extensions = extensions_field().read(unit);
    }
  }
  if (text.empty()) {
    stored = PyDict_Check(extensions.get()) && PyDict_GET_SIZE(extensions.get()) > 0
                 ? PyDict_GetItem(extensions.get(), json_path)
                 : nullptr;
    if (stored == nullptr || stored == Py_None) return false;
    text = pavix::py::utf8_view(stored);
    if (text.empty()) return false;
  }
  is_owned = false;
  if (plain_path(text, parts)) {
    held.push_back(Ref::borrow(stored ? stored : extensions.get()));
    return true;
  }
  is_owned = true;
  owned.clear();
  pavix::io::JsonTree tree;
  if (tree.parse(text, ex::kMaxJsonDepth + 2)) {
    const pavix::io::JsonNode& root = tree.root();
    if (root.kind != pavix::io::JsonNode::array) return false;
    for (std::size_t i = 0; i < root.length; ++i) {
      const pavix::io::JsonNode& element = tree.element(root, i);
      if (element.kind != pavix::io::JsonNode::string) return false;
      owned.emplace_back(tree.text(element));
    }
    return true;
  }
  // Outside the fast parser's subset: the interpreter's decoder decides, and its error
  // reports a text that is no JSON.
  const nb::object encoded = stored ? nb::borrow(stored)
                                    : pavix::py::checked(PyUnicode_FromStringAndSize(
                                          text.data(), static_cast<Py_ssize_t>(text.size())));
  nb::object parsed = nb::module_::import_("json").attr("loads")(encoded);
  if (!PyList_Check(parsed.ptr())) return false;
  for (nb::handle element : parsed) {
    if (!PyUnicode_Check(element.ptr())) return false;
    owned.push_back(pavix::py::utf8_copy(element));
  }
  return true;
}

// One unit read from the document: views of its texts, into the interpreter's strings the
// batch holds or into its projected record.
struct PendingUnit {
  ex::SpooledUnit texts;
  // The unit's record when its placeholders are projected before it is written.
  std::optional<pavix::unit::UnitRecord> record;
  // Its codes that are still packed, read where they lie when it is projected.
  pavix::nativeformat::PackedCodes packed;
  // For a projected unit: whether a target entry (not the legacy target) is selected.
  bool entry_selected = false;
  // For a unit without a target whose codes lie packed in its source alone: those bytes, and
  // its source projected from them without a record.
  std::optional<std::string_view> packed_source_codes;
  std::string projected_source;
  // The components of its "json_path" extension, when that names its path.
  bool has_stored_path = false;
  bool stored_path_owned = false;
  std::vector<std::string_view> stored_path;
  std::vector<std::string> owned_path;
};

// Reads a document's (unit id, Data) pairs a batch at a time with the interpreter lock held,
// then lets go of the lock while the batch is projected (when `projection` is set: true
// resolves, false literalizes the placeholders of a unit with tag records) and handed to
// the writer. `locale` selects each unit's default target (none: its only entry); `locales`
// are the target entries read for the spool; `nested` reads each unit's stored path.
class UnitReader {
 public:
  UnitReader(std::optional<bool> projection, std::optional<std::string> locale,
             const std::vector<std::string>& locales, bool nested, bool read_source,
             std::optional<std::string> document_locale = std::nullopt)
      : projection_(projection),
        locale_(std::move(locale)),
        locale_object_(locale_ ? locale_key(*locale_) : Ref()),
        locales_(locales),
        nested_(nested),
        read_source_(read_source),
        document_locale_(std::move(document_locale)),
        document_locale_object_(document_locale_ ? locale_key(*document_locale_)
                                                 : Ref::borrow(Py_None)) {
    for (const std::string& each : locales_) locale_keys_.push_back(locale_key(each));
  }

  // Calls `write(texts, path)` for every pair of `items` in order, without the lock;
  // `check` runs before each unit is read. A failure to read a unit comes after the units
  // read before it were written.
  template <class Write>
  void run(nb::handle items, nb::handle check, Write write) {
    batches_.run(
        items, [&](PyObject* item, PendingUnit& pending) { read(item, check, pending); },
        [&](PendingUnit& pending) { hand_over(pending, write); });
  }

 private:
  void read(PyObject* item, nb::handle check, PendingUnit& pending) {
    const auto [key, unit] = checked_pair(item);
    run_check(check);
    ex::SpooledUnit& texts = pending.texts;
    texts.key = pavix::py::utf8_view(key);
    texts.targets.clear();
    pending.record.reset();
    pending.packed_source_codes.reset();
    if (projection_ && read_packed_source(unit, pending)) {
      // its member value in every file is its projected source
    } else if (projection_ && (pending.record = ex::texts_to_project(unit, pending.packed))) {
      pending.entry_selected = static_cast<bool>(default_selection(unit, texts.key).entry);
    } else {
      read_texts(unit, texts);
    }
    pending.has_stored_path = nested_ && stored_path(unit, pending.stored_path, pending.owned_path,
                                                     pending.stored_path_owned, batches_.held());
  }

  // A unit whose codes lie packed in its source alone, with no target and no target entries
  // (most units of an import with placeholders): its source and those bytes are read, and the
  // source is projected from them when the unit is written. False for any other unit, which
  // the record road reads.
  bool read_packed_source(PyObject* unit, PendingUnit& pending) {
    Ref tags = tags_field().read_keeping_deferred(unit);
    if (tags.get() == Py_None) return false;
    const std::optional<std::string_view> codes =
        pavix::nativeformat::deferred_tags_bytes(tags.get());
    if (!codes || target_field().read_keeping_deferred(unit).get() != Py_None) return false;
    const Ref targets = targets_field().read_keeping_deferred(unit);
    if (!PyDict_CheckExact(targets.get()) || PyDict_GET_SIZE(targets.get()) != 0) return false;
    Ref source = source_field().read_keeping_deferred(unit);
    if (!PyUnicode_CheckExact(source.get())) return false;
    ex::SpooledUnit& texts = pending.texts;
    texts.source = pavix::py::utf8_view(source.get());
    texts.default_target.reset();
    texts.legacy_target.reset();  // and no locale has an entry: every file reads the source
    pending.packed.clear();
    pending.entry_selected = false;
    pending.packed_source_codes = codes;
    batches_.held().push_back(std::move(tags));
    batches_.held().push_back(std::move(source));
    return true;
  }

  // The unit's default target: the one a file without a locale takes. Files of the spool's
  // locales take none of it, so a unit that leaves it unsaid is refused only where it is
  // written.
  pavix::py::SelectedTarget default_selection(PyObject* unit, std::string_view key) const {
    const bool written = locale_ || locales_.empty();
    return pavix::py::selected_target(
        unit, locale_object_.get(), locale_object_.get(), key,
        written ? pavix::py::Unsaid::refused : pavix::py::Unsaid::none);
  }

  void read_texts(PyObject* unit, ex::SpooledUnit& texts) {
    texts.default_target = held_text(default_selection(unit, texts.key).text);
    texts.source = {};
    texts.legacy_target.reset();
    if (read_source_ || !texts.default_target || texts.default_target->empty()) {
      Ref source;
      texts.source = source_field().read_text(unit, source).value_or(std::string_view());
      batches_.held().push_back(std::move(source));
    }
    if (!read_source_) return;
    Ref target;
    texts.legacy_target = target_field().read_text(unit, target);
    batches_.held().push_back(std::move(target));
    // Each locale's text as the writers' one rule picks it; none picked reads as the source.
    for (const Ref& locale : locale_keys_) {
      texts.targets.emplace_back(held_text(
          pavix::py::selected_target(unit, locale.get(), document_locale_object_.get(), texts.key)
              .text));
    }
  }

  // The text of `value` (a str or None), kept alive until the batch is written.
  std::optional<std::string_view> held_text(Ref value) {
    const auto text = optional_text(value.get());
    batches_.held().push_back(std::move(value));
    return text;
  }

  template <class Write>
  void hand_over(PendingUnit& pending, Write& write) {
    ex::SpooledUnit& texts = pending.texts;
    if (pending.record)
      project(pending);
    else if (pending.packed_source_codes)
      project_source(pending);
    path_.clear();
    if (nested_) {
      if (pending.has_stored_path && pending.stored_path_owned)
        path_.assign(pending.owned_path.begin(), pending.owned_path.end());
      else if (pending.has_stored_path)
        path_.assign(pending.stored_path.begin(), pending.stored_path.end());
      else
        ex::split_unit_key(texts.key, path_);
    }
    write(texts, path_);
  }

  void project_source(PendingUnit& pending) {
    ex::SpooledUnit& texts = pending.texts;
    if (ex::project_packed_source(texts.source, *pending.packed_source_codes, *projection_,
                                  pending.projected_source)) {
      texts.source = pending.projected_source;
      return;
    }
    // The full step, on the record the record road would have read.
    pending.record.emplace();
    pending.record->source.assign(texts.source);
    pending.packed.tags = pending.packed_source_codes;
    texts.targets.clear();
    project(pending);
  }

  // The texts of a unit with tag records, from its projected record.
  void project(PendingUnit& pending) {
    pavix::unit::UnitRecord& record = *pending.record;
    ex::project_record(record, pending.packed, *projection_, pending.texts.key);
    ex::SpooledUnit& texts = pending.texts;
    texts.source = record.source;
    texts.legacy_target = record_text(record.target);
    texts.default_target = texts.legacy_target;
    if (pending.entry_selected) {
      const std::optional<std::string_view> locale =
          locale_ ? std::optional<std::string_view>(*locale_) : std::nullopt;
      const pavix::unit::TargetRecord* selected =
          pavix::unit::selected_entry(record, locale, locale, pending.texts.key);
      texts.default_target = selected ? record_text(selected->text) : std::nullopt;
    }
    const std::optional<std::string_view> document =
        document_locale_ ? std::optional<std::string_view>(*document_locale_) : std::nullopt;
    for (const std::string& locale : locales_) {
      const std::optional<std::string>* text =
          pavix::unit::selected_text(record, locale, document, pending.texts.key);
      texts.targets.emplace_back(text ? record_text(*text) : std::nullopt);
    }
  }

  std::optional<bool> projection_;
  std::optional<std::string> locale_;
  Ref locale_object_;
  const std::vector<std::string>& locales_;
  std::vector<Ref> locale_keys_;
  bool nested_;
  bool read_source_;
  std::optional<std::string> document_locale_;
  Ref document_locale_object_;  // the document's target locale, or None
  ex::binding::UnitBatches<PendingUnit> batches_;
  std::vector<std::string_view> path_;
};

void write_flat_items(nb::handle output, nb::handle items, std::optional<std::string> locale,
                      nb::handle check, std::optional<bool> projection) {
  const pavix::io::binding::WriterTarget into(output);
  ex::DescriptorSink sink(into.descriptor());
  ex::JsonObjectWriter writer(sink);
  const std::vector<std::string> no_locales;
  UnitReader batches(projection, std::move(locale), no_locales, false, false);
  batches.run(items, check, [&](const ex::SpooledUnit& unit, const auto&) {
    const auto& target = unit.default_target;
    writer.flat_member(unit.key, target && !target->empty() ? *target : unit.source);
  });
  pavix::py::run_released([&] { writer.finish(); });
}

// Whether the (unit id, Data) pairs of `items` come grouped by the paths a nested file places
// them at: looked at before such a file is written as the units are read, so that a document
// that does not come so is read once, by the key tree, rather than partly again. Reads each
// unit's id and path alone. A pair it cannot read ends the look with true: the writer reads
// every unit anyway and raises what there is to raise.
bool comes_grouped(nb::handle items) {
  Ref iterator(PyObject_GetIter(items.ptr()));
  if (!iterator) pavix::py::throw_pending();
  ex::GroupedPaths paths;
  std::vector<std::string_view> parts;
  std::vector<std::string> owned;
  std::vector<Ref> held;
  pavix::py::BatchTurns turns;  // Ctrl-C and waiting threads are answered while it looks
  try {
    while (Ref item{PyIter_Next(iterator.get())}) {
      turns.step();
      const auto [key, unit] = checked_pair(item.get());
      bool is_owned = false;
      held.clear();
      if (!stored_path(unit, parts, owned, is_owned, held))
        ex::split_unit_key(pavix::py::utf8_view(key), parts);
      else if (is_owned)
        parts.assign(owned.begin(), owned.end());
      if (!paths.follow(parts)) return false;
    }
    if (PyErr_Occurred()) pavix::py::throw_pending();
  } catch (const nb::python_error& error) {
    if (!error.matches(PyExc_Exception)) throw;  // Ctrl-C and the like stop the export
  } catch (const std::exception&) {
  }
  return true;
}

// Nested output of the file of `locale` (none: each unit's default target), written as the
// units are read while they come grouped by path; false once a unit breaks the grouping, the
// output then half written, for the caller to discard and write from the spool instead.
bool write_grouped_items(nb::handle output, nb::handle items, std::optional<std::string> locale,
                         nb::handle check, std::optional<bool> projection,
                         std::optional<std::string> document_locale) {
  const pavix::io::binding::WriterTarget into(output);
  ex::DescriptorSink sink(into.descriptor());
  ex::JsonObjectWriter writer(sink);
  ex::GroupedJsonOutput grouped(writer);
  std::vector<std::string> locales;
  if (locale) locales.push_back(*locale);
  const std::optional<std::size_t> entry = locale ? std::optional<std::size_t>(0) : std::nullopt;
  // Each unit's texts as the spool reads them for the same file.
  UnitReader batches(projection, std::nullopt, locales, true, locale.has_value(),
                     std::move(document_locale));
  struct Ungrouped {};
  try {
    batches.run(items, check,
                [&](const ex::SpooledUnit& unit, const std::vector<std::string_view>& path) {
                  if (!grouped.add(path, ex::member_value(unit, entry))) throw Ungrouped{};
                });
  } catch (const Ungrouped&) {
    return false;
  }
  pavix::py::run_released([&] { writer.finish(); });
  return true;
}

// The key tree spool of one export. Adding and writing let the interpreter lock go between
// batches, so each method takes the spool's busy mark: another thread's close() meanwhile
// gets "Already borrowed" and the SQLite handle stays open under the running call. Once
// closed (between two calls), every method names the spool as closed.
class Spool {
 public:
  Spool(bool nested, std::vector<std::string> locales, std::size_t memory_budget)
      : nested_(nested), locales_(locales), spool_(nested, std::move(locales), memory_budget) {}

  // Adds every (unit id, Data) pair of `items`; `check` runs before each; `projection` as
  // in UnitReader.
  void add_items(nb::handle items, nb::handle check, std::optional<bool> projection,
                 std::optional<std::string> document_locale) {
    const Busy busy(borrow_);
    expect_open();
    UnitReader batches(projection, std::nullopt, locales_, nested_, true,
                       std::move(document_locale));
    batches.run(items, check,
                [&](const ex::SpooledUnit& unit, const std::vector<std::string_view>& path) {
                  spool_.add(unit, path);
                });
  }

  void write(nb::handle output, bool nested, std::optional<std::string> locale, nb::handle check) {
    const Busy busy(borrow_);
    expect_open();
    const pavix::io::binding::WriterTarget into(output);
    ex::DescriptorSink sink(into.descriptor());
    ex::JsonObjectWriter writer(sink);
    // The write keeps the lock: it takes a turn for Ctrl-C and waiting threads once a batch.
    pavix::py::BatchTurns turns;
    spool_.write(writer, nested, locale, [&] {
      turns.step();
      run_check(check);
    });
  }

  void finish() {
    const Busy busy(borrow_);
    expect_open();
    spool_.finish();
  }

  void close() {
    const Busy busy(borrow_);
    closed_ = true;
    spool_.close();
  }

 private:
  void expect_open() const {
    if (closed_) throw_error(ErrorCode::json_export_spool_closed);
  }

  pavix::py::BorrowFlag borrow_;
  bool closed_ = false;
  bool nested_;
  std::vector<std::string> locales_;
  ex::JsonExportSpool spool_;
};

}  // namespace

PAVIX_BINDINGS(exporters_json_i18n) {
  nb::module_ sub =
      pavix::bind::submodule(m, "exporters_json_i18n", "JSON i18n files of the exporter");
  sub.def("write_flat_items", &write_flat_items, nb::arg("output"), nb::arg("items"),
          nb::arg("locale").none(), nb::arg("check").none(), nb::arg("projection").none());
  sub.def("comes_grouped", &comes_grouped, nb::arg("items"));
  sub.def("write_grouped_items", &write_grouped_items, nb::arg("output"), nb::arg("items"),
          nb::arg("locale").none(), nb::arg("check").none(), nb::arg("projection").none(),
          nb::arg("document_locale").none());
  nb::class_<Spool>(sub, "Spool")
      .def(nb::init<bool, std::vector<std::string>, std::size_t>(), nb::arg("nested"),
           nb::arg("locales"), nb::arg("memory_budget") = ex::kJsonSpoolMemoryBytes)
      .def("add_items", &Spool::add_items, nb::arg("items"), nb::arg("check").none(),
           nb::arg("projection").none(), nb::arg("document_locale").none())
      .def("write", &Spool::write, nb::arg("output"), nb::arg("nested"), nb::arg("locale").none(),
           nb::arg("check").none())
      .def("finish", &Spool::finish)
      .def("close", &Spool::close);
}
