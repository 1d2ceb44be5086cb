#include "pavix/py/selected_target.hpp"

#include <nanobind/nanobind.h>

#include <optional>

#include "pavix/common/which_translation.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/record.hpp"
#include "pavix/py/record_field.hpp"
#include "pavix/py/text.hpp"
#include "pavix/text/same_locale.hpp"

namespace pavix::py {

namespace {

// Read from the records' storage: a getter would make each unit's unread targets dict and
// hand the unit back to the cycle collector, which then walks the whole document; and the
// unit's inline codes stay unmade.
const record::NativeFields kDataFields{"Data", {"targets", "target"}};
const record::NativeFields kTargetFields{"TargetData", {"text"}};

PyObject* empty_dict() {
  static PyObject* const dict = PyDict_New();
  return dict;
}

bool given(PyObject* text) {
  return text && text != Py_None;
}

bool same_text(PyObject* left, PyObject* right) {
  if (left == right) return true;
  const int equal = PyObject_RichCompareBool(left, right, Py_EQ);
  if (equal < 0) throw_pending();
  return equal == 1;
}

// Two locales as pavix/text/same_locale.hpp compares them; a value that is no str (or holds
// a lone surrogate) is only equal to itself.
bool same_locale(PyObject* left, PyObject* right) {
  if (same_text(left, right)) return true;
  if (!PyUnicode_Check(left) || !PyUnicode_Check(right)) return false;
  const std::optional<std::string_view> a = utf8_view_unless_surrogates(left);
  const std::optional<std::string_view> b = utf8_view_unless_surrogates(right);
  return a && b && text::same_locale(*a, *b);
}

// The entry of `targets` whose locale is `locale` spelled another way ("fr_fr" for "fr-FR"),
// the first such one, or null.
PyObject* entry_of_locale(PyObject* targets, PyObject* locale) {
  Py_ssize_t position = 0;
  PyObject* key = nullptr;
  PyObject* entry = nullptr;
  while (PyDict_Next(targets, &position, &key, &entry)) {
    if (same_locale(key, locale)) return entry;
  }
  return nullptr;
}

}  // namespace

SelectedTarget selected_target(PyObject* unit, PyObject* locale, PyObject* document_locale,
                               std::string_view unit_id) {
  static const RecordField targets_field("targets", kDataFields, 0, empty_dict());
  static const RecordField target_field("target", kDataFields, 1);
  static const RecordField text_field("text", kTargetFields, 0);
  const bool by_locale = locale && locale != Py_None;
  Ref targets = targets_field.read_keeping_deferred(unit);
  Ref legacy = target_field.read(unit);
  PyObject* entry = nullptr;
  if (PyDict_Check(targets.get())) {
    if (by_locale) {
      entry = PyDict_GetItemWithError(targets.get(), locale);
      if (!entry && PyErr_Occurred()) throw_pending();
      if (!entry) entry = entry_of_locale(targets.get(), locale);
    } else if (PyDict_GET_SIZE(targets.get()) == 1) {
      Py_ssize_t position = 0;
      PyDict_Next(targets.get(), &position, nullptr, &entry);
    }
    if (entry == Py_None) entry = nullptr;
  }
  Ref held_entry = entry ? Ref::borrow(entry) : Ref();
  Ref entry_text = entry ? text_field.read(entry) : Ref();
  const translation::Candidate own{true, given(legacy.get()), target_field.set_by_caller(unit)};
  // An entry is edited when its text was set, or the targets were replaced or made by a call.
  const translation::Candidate chosen_entry{
      entry != nullptr, given(entry_text.get()),
      entry && (targets_field.set_by_caller(unit) || text_field.set_by_caller(entry))};
  const bool document_has_locale = document_locale && document_locale != Py_None;
  const bool applies = !document_has_locale || (by_locale && same_locale(document_locale, locale));
  const bool equal =
      own.has_text && chosen_entry.has_text && same_text(legacy.get(), entry_text.get());
  switch (translation::which_translation(by_locale, applies, own, chosen_entry, equal)) {
    case translation::Chosen::kEntry:
      return {std::move(held_entry), std::move(entry_text)};
    case translation::Chosen::kLegacy:
      return {Ref(), std::move(legacy)};
    case translation::Chosen::kNone:
      return {Ref(), Ref::borrow(Py_None)};
    case translation::Chosen::kConflict:
      break;
  }
  translation::refuse_two_translations(unit_id, utf8_view(locale));
}

}  // namespace pavix::py
