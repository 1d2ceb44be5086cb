/*
 * Decides whether a unit can be written as it stands and, when it cannot, makes its projected
 * form. The unit's type is checked first, then its tags and those of its targets are tested
 * against None; a unit without tag records is handed back or reported as nullopt. Otherwise it is
 * read into a UnitRecord, which project_record changes in place. Checking, reading and building
 * need the interpreter lock, while projecting works on the record alone, so projected_unit
 * releases the lock for just that step.
 */
#include "bindings/exporters/projected_unit.hpp"

#include <nanobind/nanobind.h>

#include "pavix/py/argument_checks.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/record.hpp"
#include "pavix/py/record_field.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/text.hpp"
#include "pavix/py/unencodable_unit.hpp"
#include "placeholder/export_record.hpp"
#include "placeholder/packed_export.hpp"
#include "record_binding/unit_conversion.hpp"
#include "unit/packed_tags_view.hpp"

namespace nb = nanobind;

namespace pavix::exporters {

namespace {

using pavix::py::Ref;

constexpr const char* kDataType = "pavix.data.structure.Data";
constexpr const char* kTargetDataType = "pavix.data.structure.TargetData";
constexpr const char* kPairType = "tuple[str, pavix.data.structure.Data]";

// Hands back a new reference, never null: a failed lookup leaves here as the pending Python error.
Ref attribute(PyObject* object, PyObject* name) {
  Ref value(PyObject_GetAttr(object, name));
  if (!value) pavix::py::throw_pending();
  return value;
}

// One dict serves every call and is never released, so nothing may put an entry into it.
PyObject* empty_dict() {
  static PyObject* const dict = PyDict_New();
  return dict;
}

// The caller owns the reference; has_tag_records parks it in a static, so the name is made once
// and kept.
PyObject* interned(const char* text) {
  PyObject* name = PyUnicode_InternFromString(text);
  if (!name) pavix::py::throw_pending();
  return name;
}

}  // namespace

// Stops at the first tags value that is not None, the unit's own before its targets'. Targets
// after a hit are therefore not type checked: with tags on the first of three targets, the other
// two are never looked at.
bool has_tag_records(PyObject* data) {
  // Read from the records' storage: a getter would make each unit's unread targets dict and
  // hand the unit back to the cycle collector, which then walks the whole document.
  static const pavix::record::NativeFields data_fields{"Data", {"tags", "targets"}};
  static const pavix::record::NativeFields target_fields{"TargetData", {"tags"}};
  // The number is the field's position in the NativeFields list above: "tags" is 0 and "targets"
  // is 1. Reordering that list means changing these too.
  static const pavix::py::RecordField tags_field("tags", data_fields, 0);
  static const pavix::py::RecordField targets_field("targets", data_fields, 1, empty_dict());
  static const pavix::py::RecordField target_tags_field("tags", target_fields, 0);
  if (tags_field.read_keeping_deferred(data).get() != Py_None) return true;
  Ref targets = targets_field.read_keeping_deferred(data);
  // Only an exact dict is walked with PyDict_Next, which would bypass a values() overridden by a
  // subclass; such a subclass takes the slower road below.
  if (PyDict_CheckExact(targets.get())) {
    // Walked in place: a list of the values per unit would feed the cycle collector.
    Py_ssize_t position = 0;
    PyObject* target = nullptr;
    while (PyDict_Next(targets.get(), &position, nullptr, &target)) {
      Ref held = Ref::borrow(target);  // the attribute lookup below may run interpreter code
      expect_model_instance(held.get(), pavix::py::ModelClass::target_data, kTargetDataType);
      if (target_tags_field.read_keeping_deferred(held.get()).get() != Py_None) return true;
    }
    return false;
  }
  static PyObject* const tags_name = interned("tags");
  Ref values(PyObject_CallMethod(targets.get(), "values", nullptr));
  if (!values) pavix::py::throw_pending();
  Ref iterator(PyObject_GetIter(values.get()));
  if (!iterator) pavix::py::throw_pending();
  while (Ref target{PyIter_Next(iterator.get())}) {
    expect_model_instance(target.get(), pavix::py::ModelClass::target_data, kTargetDataType);
    if (attribute(target.get(), tags_name).get() != Py_None) return true;
  }
  // PyIter_Next gives null both at the end and on failure; only the error indicator tells them
  // apart.
  if (PyErr_Occurred()) pavix::py::throw_pending();
  return false;
}

void expect_model_instance(PyObject* value, pavix::py::ModelClass cls, const char* expected) {
  Ref type = pavix::py::model_class(cls).get();
  if (!type) pavix::py::throw_pending();
  // An exact type match settles the common case. A subclass goes through PyObject_IsInstance,
  // which may run Python code and so has a third answer, -1 for an error raised on the way.
  if (Py_TYPE(value) == reinterpret_cast<PyTypeObject*>(type.get())) return;
  const int ok = PyObject_IsInstance(value, type.get());
  if (ok < 0) pavix::py::throw_pending();
  if (!ok) pavix::py::throw_expected(expected, value);
}

// Both outcomes return an owned reference. An unchanged unit comes back as the same object, and
// ProjectedItems relies on that identity to pass the original pair on instead of packing a new
// one.
Ref projected_unit(PyObject* data, bool resolve, PyObject* unit_id,
                   placeholder::UnplacedCodes unplaced) {
  // A text UTF-8 cannot encode (a lone surrogate) is refused by the unit's id.
  std::optional<unit::UnitRecord> record =
      pavix::py::naming_unencodable_unit(unit_id, [&] { return record_to_project(data); });
  if (!record) return Ref::borrow(data);
  // The id is a view into unit_id, which the caller must keep alive through the released step
  // below. An id that is not a str becomes an empty view instead of an error.
  const std::string_view id = pavix::py::naming_unencodable_unit(unit_id, [&] {
    return PyUnicode_Check(unit_id) ? pavix::py::utf8_view(unit_id, "str") : std::string_view();
  });
  const nativeformat::DataModelClasses classes = nativeformat::load_data_classes();
  pavix::py::run_released([&] { project_record(*record, resolve, id, unplaced); });
  Ref result(nativeformat::build_unit(classes, {std::move(*record)}));
  if (!result) pavix::py::throw_pending();
  return result;
}

// Both pointers are borrowed from the tuple and last only as long as `item` does. The second one
// is not type checked here; record_to_project does that.
std::pair<PyObject*, PyObject*> expect_unit_pair(PyObject* item) {
  if (!PyTuple_CheckExact(item) || PyTuple_GET_SIZE(item) != 2)
    pavix::py::throw_expected(kPairType, item);
  PyObject* unit_id = PyTuple_GET_ITEM(item, 0);
  if (!PyUnicode_Check(unit_id)) pavix::py::throw_expected("str", unit_id);
  return {unit_id, PyTuple_GET_ITEM(item, 1)};
}

// The type check has to come first, because has_tag_records reads the fields straight from a
// Data's storage.
std::optional<unit::UnitRecord> record_to_project(PyObject* data) {
  expect_model_instance(data, pavix::py::ModelClass::data, kDataType);
  if (!has_tag_records(data)) return std::nullopt;
  return nativeformat::read_unit(data).record;
}

namespace {

// The record `extract` reads of a unit with tag records, its packed codes left in `packed`.
std::optional<unit::UnitRecord> packed_record_to_project(
    PyObject* data, nativeformat::PackedCodes& packed,
    unit::UnitRecord (*extract)(PyObject*, nativeformat::PackedCodes&)) {
  expect_model_instance(data, pavix::py::ModelClass::data, kDataType);
  // Cleared before the tag test, so a `packed` reused from unit to unit does not keep the previous
  // unit's codes when this one yields nullopt.
  packed.clear();
  if (!has_tag_records(data)) return std::nullopt;
  return extract(data, packed);
}

}  // namespace

std::optional<unit::UnitRecord> record_to_project(PyObject* data,
                                                  nativeformat::PackedCodes& packed) {
  return packed_record_to_project(data, packed, nativeformat::extract_data_record);
}

std::optional<unit::UnitRecord> texts_to_project(PyObject* data,
                                                 nativeformat::PackedCodes& packed) {
  return packed_record_to_project(data, packed, nativeformat::extract_texts_record);
}

void project_record(unit::UnitRecord& record, bool resolve, std::string_view unit_id,
                    placeholder::UnplacedCodes unplaced) {
  pavix::placeholder::prepare_export_record_in_place(record, resolve, unit_id, unplaced);
}

void project_record(unit::UnitRecord& record, const nativeformat::PackedCodes& packed, bool resolve,
                    std::string_view unit_id) {
  pavix::placeholder::prepare_packed_export_record(record, {packed.tags, packed.target_tags},
                                                   resolve, unit_id);
}

bool project_packed_source(std::string_view source, std::string_view tags, bool resolve,
                           std::string& written) {
  const unit::PackedTagsView view(tags);
  // Codes of a target the unit does not have are the full step's to refuse.
  if (!view.target_parts.empty() || !view.target_tag_map.empty()) return false;
  return pavix::placeholder::runtime_text_from_packed(source, view.source_tag_map,
                                                      view.source_parts, resolve, false, written);
}

}  // namespace pavix::exporters
