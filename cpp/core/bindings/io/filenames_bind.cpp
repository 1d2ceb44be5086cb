// Per-locale output names for pavix._output.filenames: reads the caller's locales one at a time
// and raises the module's LocaleFilenameError (given by the module) on the first refusal.
#include <nanobind/nanobind.h>

#include <string>

#include "io/limits.hpp"
#include "io/locale_filenames.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/module_attribute.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/type_check.hpp"

namespace nb = nanobind;
using pavix::py::Ref;

namespace {

std::u32string code_points(nb::handle text) {
  if (!PyUnicode_Check(text.ptr())) {
    pavix::py::raise_expected("str", text.ptr());
    pavix::py::throw_pending();
  }
  // The copy is a separate buffer that must be freed with PyMem_Free. The length is taken from the
  // str, not from a terminator, so an embedded NUL character is kept.
  Py_UCS4* copy = PyUnicode_AsUCS4Copy(text.ptr());
  if (!copy) pavix::py::throw_pending();
  std::u32string out(reinterpret_cast<char32_t*>(copy),
                     static_cast<size_t>(PyUnicode_GET_LENGTH(text.ptr())));
  PyMem_Free(copy);
  return out;
}

nb::object to_str(const std::u32string& text) {
  PyObject* out = PyUnicode_FromKindAndData(PyUnicode_4BYTE_KIND, text.data(),
                                            static_cast<Py_ssize_t>(text.size()));
  if (!out) pavix::py::throw_pending();
  return nb::steal(out);
}

const pavix::py::ModuleAttribute kErrorClass{"pavix._output.filenames", "LocaleFilenameError"};

// Passes None for whatever the failure does not concern: the locale when names_locale is false,
// the filename when there is none.
[[noreturn]] void raise_failure(const pavix::io::LocaleNameFailure& failure, nb::handle locale) {
  nb::object filename = failure.filename ? to_str(*failure.filename) : nb::none();
  nb::object error = pavix::py::current_value(kErrorClass)(
      pavix::io::locale_name_reason_code(failure.reason),
      nb::arg("locale") = failure.names_locale ? locale : nb::none(),
      nb::arg("filename") = filename);
  pavix::py::throw_object(error);
}

nb::tuple locale_output_names(nb::handle locales, nb::handle prefix, nb::handle suffix) {
  pavix::io::LocaleNamePlanner planner(code_points(prefix), code_points(suffix));
  // The prefix and suffix are checked before any locale is requested, so a bad one is refused even
  // for an empty input and the caller's iterator is left untouched.
  if (auto failure = planner.check_affixes()) raise_failure(*failure, nb::none());
  Ref iterator(PyObject_GetIter(locales.ptr()));
  if (!iterator) pavix::py::throw_pending();
  nb::list pairs;
  // The Ref keeps the item alive through the turn, and the pair holds the caller's own str object
  // beside the new name. A step that neither failed nor named a file adds no pair.
  while (Ref item{PyIter_Next(iterator.get())}) {
    pavix::io::LocaleNameStep step = planner.offer(code_points(item.get()));
    if (step.kind == pavix::io::LocaleNameStep::failed) raise_failure(*step.failure, item.get());
    if (step.kind == pavix::io::LocaleNameStep::named)
      pairs.append(nb::make_tuple(nb::handle(item.get()), to_str(step.filename)));
  }
  // PyIter_Next returns null both at the end and on an error, so only this check tells a finished
  // input from a broken one.
  if (PyErr_Occurred()) pavix::py::throw_pending();
  return nb::tuple(pairs);
}

}  // namespace

PAVIX_BINDINGS(io_filenames) {
  nb::module_ io = pavix::bind::submodule(m, "io", "File I/O foundation");
  io.def("locale_output_names", &locale_output_names, nb::arg("locales"), nb::arg("prefix"),
         nb::arg("suffix"));
  // Published from the C++ constants so that Python code can read the same limits.
  io.attr("MAX_PORTABLE_FILENAME_BYTES") = pavix::io::kMaxPortableFilenameBytes;
  io.attr("MAX_PORTABLE_FILENAME_UTF16_UNITS") = pavix::io::kMaxPortableFilenameUtf16Units;
  io.attr("MAX_LOCALE_OUTPUTS") = pavix::io::kMaxLocaleOutputs;
}
