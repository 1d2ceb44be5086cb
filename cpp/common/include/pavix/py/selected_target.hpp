// Which translation of a unit a writer uses, read from the unit record: the one rule of
// pavix/common/which_translation.hpp. A selected entry whose text is None gives None.
#pragma once

#include <Python.h>

#include <string_view>

#include "pavix/py/pyref.hpp"

namespace pavix::py {

struct SelectedTarget {
  Ref entry;  // the TargetData chosen, or null when the legacy target is used
  Ref text;   // the translation text, or None
  Ref key{};  // the locale key of `entry` in the unit's targets, or null
};

// What a unit whose entries leave its translation unsaid (several of the locale's language at
// other levels of detail, or several locales with no locale given) gives: a writer refuses
// it, a question about the unit is answered with no translation.
enum class Unsaid { refused, none };

// `unit` is a Data; `locale` the locale written, a str, or None (or null) for no locale;
// `document_locale` the document's target locale (None or null: it has none). Two different
// translations for the locale that nothing tells apart raise ValueError naming `unit_id`.
SelectedTarget selected_target(PyObject* unit, PyObject* locale, PyObject* document_locale,
                               std::string_view unit_id, Unsaid unsaid = Unsaid::refused);

// The same for the writer of a document whose target locale is `locale`.
inline SelectedTarget selected_target(PyObject* unit, PyObject* locale, std::string_view unit_id) {
  return selected_target(unit, locale, locale, unit_id);
}

}  // namespace pavix::py
