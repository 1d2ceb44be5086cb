/*
 * Turns the option arguments of a Python call into the engine's options in two stages. The first
 * reads interpreter objects into native strings and integers, so wrong types surface there; the
 * second takes only those native values, has the engine build its options from the lists, and lays
 * the given limits over them. A failure in either stage leaves by exception, so no half-filled
 * options reach a caller.
 */
#include "placeholder_options.hpp"

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "pavix/common/errors.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/type_check.hpp"

namespace nb = nanobind;

namespace pavix::nativeformat {
namespace {

using placeholder::PlaceholderOptions;

// None, or a sequence of str; a bare str is refused (it would read as its characters).
std::vector<std::string> string_list(nb::handle value, const char* name) {
  std::vector<std::string> out;
  if (value.is_none()) return out;
  // A str passes PySequence_Check too, so it has to be tested for separately.
  if (PyUnicode_Check(value.ptr()) || !PySequence_Check(value.ptr())) {
    PyErr_Format(PyExc_TypeError, "%s must be a sequence of str or None", name);
    throw nb::python_error();
  }
  // A list or tuple comes back as itself and other sequences are copied into a new list; the items
  // read below are borrowed from it, so this reference must outlive the loop.
  py::Ref items(PySequence_Fast(value.ptr(), name));
  if (!items) throw nb::python_error();
  const Py_ssize_t count = PySequence_Fast_GET_SIZE(items.get());
  out.reserve(static_cast<size_t>(count));
  for (Py_ssize_t i = 0; i < count; ++i) {
    PyObject* item = PySequence_Fast_GET_ITEM(items.get(), i);
    if (!PyUnicode_Check(item)) {
      py::raise_expected("str", item);
      throw nb::python_error();
    }
    Py_ssize_t size = 0;
    // The buffer belongs to the str, hence the copy into `out`; passing the size keeps embedded
    // null characters. A lone surrogate has no UTF-8 form and fails here.
    const char* utf8 = PyUnicode_AsUTF8AndSize(item, &size);
    if (!utf8) throw nb::python_error();
    out.emplace_back(utf8, static_cast<size_t>(size));
  }
  return out;
}

// None, or a positive integer. Limits have no upper bound, so one past the 64-bit range is
// read as the largest value, which no text can reach; zero and negative limits are refused
// with the same message, as bad option values.
std::optional<std::uint64_t> limit(nb::handle value, const char* name) {
  if (value.is_none()) return std::nullopt;
  // Accepts whatever offers __index__, so True reads as 1 while a float is refused.
  if (!PyIndex_Check(value.ptr())) {
    PyErr_Format(PyExc_TypeError, "%s must be an int or None", name);
    throw nb::python_error();
  }
  py::Ref index(PyNumber_Index(value.ptr()));
  if (!index) throw nb::python_error();
  int beyond_signed_range = 0;  // cannot fail on an int; tells large positives apart
  const long long signed_value = PyLong_AsLongLongAndOverflow(index.get(), &beyond_signed_range);
  // Zero passes here and is refused by apply_limit, so -5 fails before the syntaxes are looked at
  // and 0 only after.
  if (beyond_signed_range < 0 || (beyond_signed_range == 0 && signed_value < 0))
    throw ValueError(std::string(name) + " must be greater than zero");
  const unsigned long long result = PyLong_AsUnsignedLongLong(index.get());
  // The maximum is both a valid result and the error marker, so only a pending error tells them
  // apart: 2**64 - 1 returns directly, while 2**64 sets an overflow error that is cleared, giving
  // the same value.
  if (result == std::numeric_limits<unsigned long long>::max() && PyErr_Occurred()) {
    if (beyond_signed_range <= 0) throw nb::python_error();
    PyErr_Clear();
  }
  return result;
}

void apply_limit(std::optional<std::uint64_t> given, const char* name, std::uint64_t& field) {
  // An omitted limit keeps the value the engine's builder gave the field.
  if (!given) return;
  if (*given == 0) throw ValueError(std::string(name) + " must be greater than zero");
  field = *given;
}

}  // namespace

ConvertedOptions convert_options(const OptionArguments& arguments) {
  ConvertedOptions converted;
  converted.syntaxes = string_list(arguments.syntaxes, "syntaxes");
  converted.gettext_flags = string_list(arguments.gettext_flags, "gettext_flags");
  converted.auto_detect = arguments.auto_detect;
  converted.max_input_bytes = limit(arguments.max_input_bytes, "max_input_bytes");
  converted.max_occurrences = limit(arguments.max_occurrences, "max_occurrences");
  converted.max_placeholder_bytes = limit(arguments.max_placeholder_bytes, "max_placeholder_bytes");
  converted.max_nesting = limit(arguments.max_nesting, "max_nesting");
  return converted;
}

PlaceholderOptions build_options(const ConvertedOptions& converted) {
  auto built = placeholder::build_placeholder_options(converted.syntaxes, converted.gettext_flags,
                                                      converted.auto_detect);
  // Does not return, so the value is taken only from a successful build.
  if (!built) raise_engine_error(built.error());
  PlaceholderOptions options = std::move(built).value();
  apply_limit(converted.max_input_bytes, "max_input_bytes", options.max_input_bytes);
  apply_limit(converted.max_occurrences, "max_occurrences", options.max_occurrences);
  apply_limit(converted.max_placeholder_bytes, "max_placeholder_bytes",
              options.max_placeholder_bytes);
  apply_limit(converted.max_nesting, "max_nesting", options.max_nesting);
  return options;
}

PlaceholderOptions build_options(const OptionArguments& arguments) {
  return build_options(convert_options(arguments));
}

void raise_engine_error(const placeholder::PlaceholderError& error) {
  throw ValueError(placeholder::format_placeholder_error(error));
}

}  // namespace pavix::nativeformat
