#include "pavix/py/selected_target.hpp"

#include <nanobind/nanobind.h>

#include <optional>
#include <string_view>
#include <vector>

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

// The entries of `targets` in order, for the rule's lookups past the dict's own.
struct Entries {
  std::vector<PyObject*> keys;
  std::vector<PyObject*> values;

  explicit Entries(PyObject* targets) {
    Py_ssize_t position = 0;
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    while (PyDict_Next(targets, &position, &key, &value)) {
      keys.push_back(key);
      values.push_back(value);
    }
  }
  // A key that is no str (or holds a lone surrogate) is no locale the rule can name.
  std::string_view locale(std::size_t i) const {
    if (!PyUnicode_Check(keys[i])) return {};
    return utf8_view_unless_surrogates(keys[i]).value_or(std::string_view());
  }
};

std::string_view locale_text(PyObject* locale) {
  if (!locale || !PyUnicode_Check(locale)) return {};
  return utf8_view_unless_surrogates(locale).value_or(std::string_view());
}

}  // namespace

SelectedTarget selected_target(PyObject* unit, PyObject* locale, PyObject* document_locale,
                               std::string_view unit_id, Unsaid unsaid) {
  static const RecordField targets_field("targets", kDataFields, 0, empty_dict());
  static const RecordField target_field("target", kDataFields, 1);
  static const RecordField text_field("text", kTargetFields, 0);
  const bool by_locale = locale && locale != Py_None;
  Ref targets = targets_field.read_keeping_deferred(unit);
  Ref legacy = target_field.read(unit);
  PyObject* entry = nullptr;
  PyObject* key = nullptr;
  if (PyDict_Check(targets.get()) && PyDict_GET_SIZE(targets.get()) > 0) {
    if (by_locale) entry = PyDict_GetItemWithError(targets.get(), locale);
    if (entry) {
      key = locale;
    } else if (PyErr_Occurred()) {
      throw_pending();
    } else if (by_locale || !given(legacy.get())) {
      const Entries entries(targets.get());
      const auto locale_at = [&](std::size_t i) { return entries.locale(i); };
      translation::EntryFound found;
      if (by_locale) {
        const bool document_has_locale = document_locale && document_locale != Py_None;
        found = translation::entry_for_locale(
            entries.keys.size(), locale_at, locale_text(locale),
            document_has_locale ? locale_text(document_locale) : std::string_view());
      } else {
        found = translation::entry_without_locale(entries.keys.size(), [&](std::size_t i) {
          return entries.values[i] != Py_None && given(text_field.read(entries.values[i]).get());
        });
      }
      if (found.ambiguous() && unsaid == Unsaid::refused) {
        const std::string_view written = locale_text(locale);
        translation::refuse_unplaced(unit_id, by_locale ? &written : nullptr, found, locale_at);
      }
      if (found.index != translation::kNoEntry) {
        entry = entries.values[found.index];
        key = entries.keys[found.index];
      }
    }
    if (entry == Py_None) entry = key = nullptr;
  }
  Ref held_entry = entry ? Ref::borrow(entry) : Ref();
  Ref held_key = key ? Ref::borrow(key) : Ref();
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
      return {std::move(held_entry), std::move(entry_text), std::move(held_key)};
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
