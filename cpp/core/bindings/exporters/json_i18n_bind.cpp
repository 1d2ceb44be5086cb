// pavixcore.exporters_json_i18n: JSON i18n files written natively into the atomic output's
// descriptor, flat straight from a document's units or flat and nested from the key tree
// spool. Units are read here; the member value is the unit's target for the locale when it
// has text, else its source.
#include <nanobind/nanobind.h>
#include <nanobind/stl/optional.h>
#include <nanobind/stl/string.h>
#include <nanobind/stl/vector.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exporters/json_i18n_output.hpp"
#include "exporters/json_i18n_spool.hpp"
#include "io/json_tree.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/record.hpp"
#include "pavix/py/record_field.hpp"
#include "pavix/py/selected_target.hpp"
#include "pavix/py/text.hpp"

namespace nb = nanobind;

namespace {

using pavix::py::Ref;
namespace ex = pavix::exporters;

const pavix::record::NativeFields kDataFields{"Data",
                                              {"source", "target", "targets", "extensions"}};
const pavix::record::NativeFields kTargetFields{"TargetData", {"text"}};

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
const Field& text_field() {
  static const Field field("text", kTargetFields, 0);
  return field;
}

PyObject* data_type() {
  static PyObject* type = [] {
    nb::object module = nb::module_::import_("pavix.data.structure");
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
    throw nb::type_error("tuple[str, pavix.data.structure.Data] object expected");
  return {PyTuple_GET_ITEM(item, 0), PyTuple_GET_ITEM(item, 1)};
}

std::optional<std::string_view> optional_text(PyObject* value) {
  if (value == Py_None) return std::nullopt;
  return pavix::py::utf8_view(value);
}

// The target entry of `locale` (borrowed), or null when the unit has none.
PyObject* target_entry(PyObject* targets, PyObject* key) {
  PyObject* entry = PyDict_Check(targets) ? PyDict_GetItemWithError(targets, key) : nullptr;
  if (!entry && PyErr_Occurred()) throw nb::python_error();
  return entry == Py_None ? nullptr : entry;
}

// The text of the unit's selected target (the writers' one rule, selected_target.hpp);
// keeps what it reads alive in `keep`.
std::optional<std::string_view> target_text(PyObject* unit, PyObject* locale,
                                            std::vector<Ref>& keep) {
  pavix::py::SelectedTarget selected = pavix::py::selected_target(unit, locale);
  keep.push_back(std::move(selected.text));
  return optional_text(keep.back().get());
}

Ref locale_key(const std::string& locale) {
  Ref key(PyUnicode_FromStringAndSize(locale.data(), static_cast<Py_ssize_t>(locale.size())));
  if (!key) throw nb::python_error();
  return key;
}

std::string_view member_value(PyObject* unit, PyObject* locale, std::vector<Ref>& keep) {
  const auto text = target_text(unit, locale, keep);
  if (text && !text->empty()) return *text;
  Ref source = source_field().read(unit);
  keep.push_back(source);
  return pavix::py::utf8_view(source.get());
}

void run_check(nb::handle check) {
  if (!check.is_none()) check();
}

void write_flat_items(int descriptor, nb::handle items, std::optional<std::string> locale,
                      nb::handle check) {
  ex::DescriptorSink sink(descriptor);
  ex::JsonObjectWriter writer(sink);
  Ref iterator(PyObject_GetIter(items.ptr()));
  if (!iterator) throw nb::python_error();
  const Ref locale_object = locale ? locale_key(*locale) : Ref();
  std::vector<Ref> keep;
  for (;;) {
    Ref item(PyIter_Next(iterator.get()));
    if (!item) {
      if (PyErr_Occurred()) throw nb::python_error();
      break;
    }
    const auto [key, unit] = checked_pair(item.get());
    run_check(check);
    keep.clear();
    writer.flat_member(pavix::py::utf8_view(key), member_value(unit, locale_object.get(), keep));
  }
  writer.finish();
}

// The path the "json_path" extension of a unit names when that is a JSON array of texts,
// into `owned`; false when it names none.
bool stored_path(PyObject* unit, std::vector<std::string>& owned) {
  static PyObject* const json_path = PyUnicode_InternFromString("json_path");
  Ref extensions = extensions_field().read(unit);
  PyObject* stored = PyDict_Check(extensions.get()) && PyDict_GET_SIZE(extensions.get()) > 0
                         ? PyDict_GetItem(extensions.get(), json_path)
                         : nullptr;
  if (stored == nullptr || stored == Py_None) return false;
  const std::string_view text = pavix::py::utf8_view(stored);
  if (text.empty()) return false;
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
  nb::object parsed = nb::module_::import_("json").attr("loads")(nb::handle(stored));
  if (!PyList_Check(parsed.ptr())) return false;
  for (nb::handle element : parsed) {
    if (!PyUnicode_Check(element.ptr())) return false;
    owned.push_back(pavix::py::utf8_copy(element));
  }
  return true;
}

// The key path of a unit into `path`: its "json_path" extension when that is a JSON array
// of texts (held in `owned`), else the unit id split at every ".".
void unit_path(std::string_view key, PyObject* unit, std::vector<std::string_view>& path,
               std::vector<std::string>& owned) {
  if (!stored_path(unit, owned)) {
    ex::split_unit_key(key, path);
    return;
  }
  path.assign(owned.begin(), owned.end());
}

class Spool {
 public:
  Spool(bool nested, std::vector<std::string> locales, std::size_t memory_budget)
      : nested_(nested), locales_(locales), spool_(nested, std::move(locales), memory_budget) {
    for (const std::string& locale : locales_) locale_keys_.push_back(locale_key(locale));
  }

  void add(nb::handle key_object, nb::handle unit_object) {
    PyObject* unit = unit_object.ptr();
    const std::string_view key = pavix::py::utf8_view(key_object);
    std::vector<Ref>& keep = keep_;
    keep.clear();
    ex::SpooledUnit& spooled = spooled_;
    spooled.targets.clear();
    spooled.key = key;
    Ref source = source_field().read(unit);
    spooled.source = pavix::py::utf8_view(source.get());
    Ref legacy = target_field().read(unit);
    spooled.legacy_target = optional_text(legacy.get());
    Ref targets = targets_field().read(unit);
    spooled.default_target = target_text(unit, nullptr, keep);
    for (const Ref& locale : locale_keys_) {
      PyObject* entry = target_entry(targets.get(), locale.get());
      if (!entry) {
        spooled.targets.emplace_back(std::nullopt);
        continue;
      }
      Ref text = text_field().read(entry);
      keep.push_back(text);
      spooled.targets.emplace_back(optional_text(text.get()));
    }
    path_.clear();
    if (nested_) unit_path(key, unit, path_, owned_path_);
    spool_.add(spooled, path_);
  }

  // Adds every (unit id, Data) pair of `items`; `check` runs before each.
  void add_items(nb::handle items, nb::handle check) {
    Ref iterator(PyObject_GetIter(items.ptr()));
    if (!iterator) throw nb::python_error();
    for (;;) {
      Ref item(PyIter_Next(iterator.get()));
      if (!item) {
        if (PyErr_Occurred()) throw nb::python_error();
        return;
      }
      const auto [key, unit] = checked_pair(item.get());
      run_check(check);
      add(key, unit);
    }
  }

  void write(int descriptor, bool nested, std::optional<std::string> locale, nb::handle check) {
    ex::DescriptorSink sink(descriptor);
    ex::JsonObjectWriter writer(sink);
    spool_.write(writer, nested, locale, [&] { run_check(check); });
  }

  void finish() { spool_.finish(); }

  void close() { spool_.close(); }

 private:
  bool nested_;
  std::vector<std::string> locales_;
  std::vector<Ref> locale_keys_;
  // The current unit's, reused from unit to unit.
  std::vector<Ref> keep_;
  ex::SpooledUnit spooled_;
  std::vector<std::string_view> path_;
  std::vector<std::string> owned_path_;
  ex::JsonExportSpool spool_;
};

}  // namespace

PAVIX_BINDINGS(exporters_json_i18n) {
  nb::module_ sub = m.def_submodule("exporters_json_i18n", "JSON i18n files of the exporter");
  sub.def("write_flat_items", &write_flat_items, nb::arg("descriptor"), nb::arg("items"),
          nb::arg("locale").none(), nb::arg("check").none());
  nb::class_<Spool>(sub, "Spool")
      .def(nb::init<bool, std::vector<std::string>, std::size_t>(), nb::arg("nested"),
           nb::arg("locales"), nb::arg("memory_budget") = ex::kJsonSpoolMemoryBytes)
      .def("add_items", &Spool::add_items, nb::arg("items"), nb::arg("check").none())
      .def("write", &Spool::write, nb::arg("descriptor"), nb::arg("nested"),
           nb::arg("locale").none(), nb::arg("check").none())
      .def("finish", &Spool::finish)
      .def("close", &Spool::close);
}
