/*
 * Turns the arguments of a call into a finished record. Positional and keyword values are first
 * sorted into one array indexed by field, so a wrong argument list fails before anything is
 * allocated. Each value is then checked, or a default made, and put into a zeroed slot. The record
 * is marked initialised and considered for the cycle collector only after the last slot is
 * settled.
 */
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "limits.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/record.hpp"
#include "pavix/py/type_check.hpp"
#include "record/cycle_collector.hpp"
#include "record/internal.hpp"

namespace pavix::record::detail {

using py::message_text;
using py::Ref;
using py::set_error;

// ---- construction ---------------------------------------------------------------------

PyObject* alloc_blank(PyTypeObject* type) {
  // The new object is untracked and its memory past the header is not cleared, so everything below
  // must be set before the first release.
  PyObject* self = _PyObject_GC_New(type);
  if (!self) return nullptr;
  // The note, when the class keeps one, sits after the fields.
  std::memset(slots_of(self), 0, meta_of(type)->slot_count() * sizeof(PyObject*));
  reinterpret_cast<RecordObject*>(self)->states = 0;
  caller_fields(self) = 0;
  deferred_fields(self) = 0;
  shared_fields(self) = 0;
  return self;
}

void raise_missing(const RecordMeta* meta, const std::array<PyObject*, kMaxFields>& given) {
  std::vector<const std::string*> missing;
  for (size_t i = 0; i < meta->required; ++i)
    if (!given[i]) missing.push_back(&meta->fields[i].name);
  std::string names;
  for (size_t i = 0; i < missing.size(); ++i) {
    // One name gives 'a', two give 'a' and 'b', three give 'a', 'b', and 'c'.
    if (i) names += (i + 1 == missing.size()) ? (missing.size() > 2 ? ", and " : " and ") : ", ";
    names += "'" + *missing[i] + "'";
  }
  set_error(ErrorCode::record_arguments_missing, meta->qualname, missing.size(),
            missing.size() == 1 ? "" : "s", names);
}

PyObject* construct(RecordMeta* meta, PyTypeObject* type, PyObject* const* args, size_t nargs,
                    PyObject* kwnames) {
  const size_t n = meta->fields.size();
  const char* qual = meta->qualname.c_str();
  if (nargs > n) {
    // Both counts include self, as Python's own messages do: three values for two fields report 3
    // and 4.
    set_error(ErrorCode::record_too_many_arguments, qual, n + 1, nargs + 1);
    return nullptr;
  }
  // Borrowed references by field index; null means not given.
  std::array<PyObject*, kMaxFields> given{};
  for (size_t i = 0; i < nargs; ++i) given[i] = args[i];
  if (kwnames) {
    const Py_ssize_t nkw = PyTuple_GET_SIZE(kwnames);
    for (Py_ssize_t k = 0; k < nkw; ++k) {
      PyObject* key = PyTuple_GET_ITEM(kwnames, k);
      Py_ssize_t idx = find_field(meta, key);
      if (idx < 0) {
        set_error(ErrorCode::call_unexpected_keyword, std::string(qual) + ".__init__",
                  message_text(key));
        return nullptr;
      }
      // Catches a keyword that repeats a positional value as well as one that repeats another
      // keyword.
      if (given[idx]) {
        set_error(ErrorCode::call_argument_given_twice, std::string(qual) + ".__init__",
                  message_text(key));
        return nullptr;
      }
      given[idx] = args[nargs + k];
    }
  }
  for (size_t i = 0; i < meta->required; ++i) {
    if (!given[i]) {
      raise_missing(meta, given);
      return nullptr;
    }
  }
  PyObject* self = alloc_blank(type);
  if (!self) return nullptr;
  PyObject** slots = slots_of(self);
  for (size_t i = 0; i < n; ++i) {
    const Field& field = meta->fields[i];
    // The slot stays null, which the tracking step skips.
    if (!given[i] && field.lazy()) continue;
    // Either call returns a new reference that the slot then owns; an int 3 for a float field is
    // stored as 3.0.
    slots[i] = given[i] ? checked_value(field, given[i]) : default_value(field);
    if (!slots[i]) {
      Py_DECREF(self);
      return nullptr;
    }
    if (given[i]) mark_caller_field(self, i);
  }
  set_state(self, kInitialised, true);
  // False because callers may still hold these values: a given list brings the record into the
  // collector even if the list itself is untracked.
  track_unless_atomic(self, false);
  return self;
}

}  // namespace pavix::record::detail
