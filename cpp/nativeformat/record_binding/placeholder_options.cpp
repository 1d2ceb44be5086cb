#include "record_binding/placeholder_options.hpp"

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/text.hpp"
#include "placeholder/error.hpp"

namespace nb = nanobind;

namespace pavix::nativeformat {
namespace {

constexpr std::array<const char*, 4> kLimitNames = {"max_input_bytes", "max_occurrences",
                                                    "max_placeholder_bytes", "max_nesting"};

// None, or an iterable of str (syntax members are str). A bare str is refused: it would be
// read as its characters, each an unknown name. Items are copied while the iteration holds
// them.
std::vector<std::string> syntax_names(nb::handle value) {
  std::vector<std::string> names;
  if (value.is_none()) return names;
  if (PyUnicode_Check(value.ptr()))
    py::throw_expected("syntaxes: iterable of syntax names", value.ptr());
  py::Ref iterator(PyObject_GetIter(value.ptr()));
  if (!iterator) {
    PyErr_Clear();
    py::throw_expected("syntaxes: iterable of syntax names", value.ptr());
  }
  while (py::Ref item{PyIter_Next(iterator.get())}) {
    const std::optional<std::string_view> name = py::utf8_view_unless_surrogates(
        item.get(), "syntaxes: union[pavix.placeholders.PlaceholderSyntax, str]");
    // A name with a lone surrogate is no syntax's: refused as any unknown name is.
    if (!name) throw placeholder::unknown_syntax(py::message_text(item.get()));
    names.emplace_back(*name);
  }
  if (PyErr_Occurred()) pavix::py::throw_pending();
  return names;
}

// None, or a sequence of str; a bare str is refused like a bare syntax name.
std::vector<std::string> flag_strings(nb::handle value) {
  std::vector<std::string> flags;
  if (value.is_none()) return flags;
  const nb::object items = py::str_sequence(value, "gettext_flags");
  const Py_ssize_t count = PySequence_Fast_GET_SIZE(items.ptr());
  flags.reserve(static_cast<std::size_t>(count));
  for (Py_ssize_t i = 0; i < count; ++i) {
    flags.emplace_back(
        py::utf8_view(PySequence_Fast_GET_ITEM(items.ptr(), i), "gettext_flags: str"));
  }
  return flags;
}

// None, or an integer (a bool is refused) that fits an unsigned 64-bit count: a negative or
// larger value is an OverflowError, as any such number given for an unsigned quantity.
std::optional<std::uint64_t> limit(nb::handle value, const char* name) {
  if (value.is_none()) return std::nullopt;
  if (PyBool_Check(value.ptr()) || !PyIndex_Check(value.ptr())) {
    py::throw_expected((std::string(name) + ": optional[int]").c_str(), value.ptr());
  }
  py::Ref index(PyNumber_Index(value.ptr()));
  if (!index) pavix::py::throw_pending();
  int beyond = 0;  // cannot fail on an int; tells huge values from ordinary ones
  const long long small = PyLong_AsLongLongAndOverflow(index.get(), &beyond);
  if (beyond < 0 || (beyond == 0 && small < 0)) {
    throw_error(ErrorCode::count_negative, name);
  }
  if (beyond == 0) return static_cast<std::uint64_t>(small);
  const unsigned long long large = PyLong_AsUnsignedLongLong(index.get());
  if (large == std::numeric_limits<unsigned long long>::max() && PyErr_Occurred()) {
    PyErr_Clear();
    throw_error(ErrorCode::count_too_large, name);
  }
  return large;
}

}  // namespace

bool read_flag(nb::handle value, const char* expected) {
  if (!PyBool_Check(value.ptr())) py::throw_expected(expected, value.ptr());
  return value.ptr() == Py_True;
}

ConvertedOptions convert_options(const OptionArguments& arguments) {
  ConvertedOptions converted;
  converted.syntaxes = syntax_names(arguments.syntaxes);
  converted.gettext_flags = flag_strings(arguments.gettext_flags);
  converted.auto_detect = read_flag(arguments.auto_detect, "auto_detect: bool");
  for (std::size_t i = 0; i < kLimitNames.size(); ++i) {
    converted.limits[i] = limit(arguments.limits[i], kLimitNames[i]);
  }
  return converted;
}

placeholder::PlaceholderOptions build_options(const ConvertedOptions& converted) {
  placeholder::PlaceholderOptions options = placeholder::build_placeholder_options(
      converted.syntaxes, converted.gettext_flags, converted.auto_detect);
  std::array<std::uint64_t*, 4> fields = {&options.max_input_bytes, &options.max_occurrences,
                                          &options.max_placeholder_bytes, &options.max_nesting};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::optional<std::uint64_t>& given = converted.limits[i];
    if (!given) continue;
    if (*given == 0) throw_error(ErrorCode::limit_not_positive, kLimitNames[i]);
    *fields[i] = *given;
  }
  return options;
}

placeholder::PlaceholderOptions read_options(const OptionArguments& arguments) {
  const bool defaults = arguments.syntaxes.is_none() && arguments.gettext_flags.is_none() &&
                        arguments.auto_detect.ptr() == Py_True && arguments.limits[0].is_none() &&
                        arguments.limits[1].is_none() && arguments.limits[2].is_none() &&
                        arguments.limits[3].is_none();
  if (defaults) return {};
  return build_options(convert_options(arguments));
}

}  // namespace pavix::nativeformat
