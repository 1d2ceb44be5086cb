// Which translation of a unit a writer uses: one rule for every writer. With a locale, the
// unit's entry of Data.targets under exactly that locale; with none, its only entry. When
// nothing is selected, the unit's legacy Data.target. A selected entry whose text is None
// gives None: it does not fall back on the legacy target.
#pragma once

#include <Python.h>

#include "pavix/py/pyref.hpp"

namespace pavix::py {

struct SelectedTarget {
  Ref entry;  // the TargetData chosen, or null when the legacy target is used
  Ref text;   // the translation text, or None
};

// `unit` is a Data; `locale` a str, or None (or null) for no locale.
SelectedTarget selected_target(PyObject* unit, PyObject* locale);

}  // namespace pavix::py
