/*
 * Calls Python callables through the vectorcall protocol, with a prebuilt tuple of keyword names
 * or by position, and has a result that was made counted as read.
 */
#include "pavix/py/keyword_call.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/record.hpp"

namespace pavix::py {

KeywordNames::KeywordNames(std::initializer_list<const char*> names)
    : size_(static_cast<Py_ssize_t>(names.size())) {
  Ref tuple(PyTuple_New(size_));
  if (!tuple) return;
  Py_ssize_t i = 0;
  for (const char* name : names) {
    PyObject* interned = PyUnicode_InternFromString(name);
    // `tuple_` stays unset on failure, which call_by_keywords checks before use.
    if (!interned) return;
    PyTuple_SET_ITEM(tuple.get(), i++, interned);
  }
  tuple_ = tuple.release();
}

Ref call_by_keywords(PyObject* callable, const KeywordNames& names,
                     std::initializer_list<PyObject*> values) {
  // The call reads one value per name, so a shorter list would be read past its end.
  if (!names.tuple() || names.size() != static_cast<Py_ssize_t>(values.size())) {
    set_error(ErrorCode::keyword_count_mismatch);
    return Ref();
  }
  // Zero positional arguments: the values are matched to the names by order.
  Ref made(PyObject_Vectorcall(callable, values.begin(), 0, names.tuple()));
  // Binding code reads records this way: their values count as read, not as a caller's edit.
  if (made) record::count_as_read(made.get());
  return made;
}

Ref call_positional(PyObject* callable, std::initializer_list<PyObject*> args) {
  Ref made(PyObject_Vectorcall(callable, args.begin(), args.size(), nullptr));
  if (made) record::count_as_read(made.get());
  return made;
}

}  // namespace pavix::py
