/*
 * Answers the message formatter's requests by reading Python objects: argument values are looked
 * up by name in the caller's mapping, sorted by type and turned into text or decimal numbers.
 * Decimals cross between the two sides as their text. The context is read in two steps, and
 * decimal_context must run first because complete_decimal_context reads the object it stored. All
 * of it calls the interpreter, so the GIL must be held.
 */
#include "bindings/messages/interpreter_format_host.hpp"

#include <nanobind/nanobind.h>

#include <cstdint>
#include <string>

#include "messages/message_error.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/code_points.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/integers.hpp"
#include "pavix/py/module_attribute.hpp"
#include "pavix/py/named_attribute.hpp"
#include "pavix/text/utf8.hpp"

namespace pavix::bindings::messages {
namespace {

using nanobind::object;
using py::checked;

// Widens each char to one code point, which is right for ASCII only; the bytes of a longer UTF-8
// sequence would become separate characters.
void append_ascii(std::string_view text, std::u32string& out) {
  out.append(text.begin(), text.end());
}

// The parts of the decimal module formatting uses, looked up where they live.
const py::ModuleAttribute kDecimal("decimal", "Decimal");
const py::ModuleAttribute kGetContext("decimal", "getcontext");
const py::ModuleAttribute kInexact("decimal", "Inexact");
const py::ModuleAttribute kRounded("decimal", "Rounded");
const py::ModuleAttribute kHalfEven("decimal", "ROUND_HALF_EVEN");

// The value of an int that fits 64 bits as a decimal number, or nothing.
std::optional<DecimalNumber> small_int_number(PyObject* value) {
  // The sign and the digits are stored apart: -5 gives negative = true and coefficient "5". Taking
  // the magnitude first also covers the lowest 64-bit value, whose negation would overflow.
  const std::optional<int64_t> whole = py::int64_of(value);
  if (!whole) return std::nullopt;
  DecimalNumber number;
  number.negative = *whole < 0;
  number.coefficient = std::to_string(py::magnitude(*whole));
  return number;
}

// Calls the built-in type's own repr slot given by the caller, so a subclass that overrides
// __repr__ or __str__, such as an int enum, still yields its plain number.
std::u32string repr_with(reprfunc repr, PyObject* value) {
  object text = checked(repr(value));
  return py::code_points(text.ptr());
}

bool is_decimal(PyObject* value) {
  const int result = PyObject_IsInstance(value, py::current_value(kDecimal).ptr());
  if (result < 0) pavix::py::throw_pending();
  return result;
}

std::u32string str_of(PyObject* value) {
  object text = checked(PyObject_Str(value));
  return py::code_points(text.ptr());
}

// A value beyond 64 bits is clamped to the nearest limit instead of raising.
int64_t int_attribute(PyObject* owner, PyObject* name) {
  object value = checked(PyObject_GetAttr(owner, name));
  return py::saturated_int64(value.ptr());
}

Rounding rounding_named(PyObject* name) {
  // The default, and the value a context holds, compared by identity first.
  if (name == py::current_value(kHalfEven).ptr()) return Rounding::HalfEven;
  // Reached by the other modes, and by an equal string that is a different object from the
  // module's constant.
  static const std::pair<const char*, Rounding> kModes[] = {
      {"ROUND_HALF_EVEN", Rounding::HalfEven}, {"ROUND_DOWN", Rounding::Down},
      {"ROUND_HALF_UP", Rounding::HalfUp},     {"ROUND_CEILING", Rounding::Ceiling},
      {"ROUND_FLOOR", Rounding::Floor},        {"ROUND_UP", Rounding::Up},
      {"ROUND_HALF_DOWN", Rounding::HalfDown}, {"ROUND_05UP", Rounding::ZeroFiveUp}};
  if (PyUnicode_Check(name))
    for (const auto& [text, mode] : kModes)
      if (PyUnicode_CompareWithASCIIString(name, text) == 0) return mode;
  throw_error(ErrorCode::decimal_rounding_mode_unknown);
}

bool trapped(PyObject* traps, PyObject* signal) {
  // `traps` is indexed by the signal's class through the general item protocol, so it need not be
  // a dict.
  object flag = checked(PyObject_GetItem(traps, signal));
  const int truth = PyObject_IsTrue(flag.ptr());
  if (truth < 0) pavix::py::throw_pending();
  return truth;
}

// Goes through the Decimal constructor, which keeps every digit of the text whatever the context's
// precision is.
object decimal_of(const DecimalNumber& number) {
  object text = checked(PyUnicode_FromString(to_scientific_string(number).c_str()));
  return checked(PyObject_CallOneArg(py::current_value(kDecimal).ptr(), text.ptr()));
}

// The argument `name`, held strongly; MessageError for a name the mapping lacks.
object lookup(PyObject* arguments, const std::u32string& name) {
  object key = py::str_of_code_points(name);
  PyObject* value = PyObject_GetItem(arguments, key.ptr());
  if (value) return nanobind::steal(value);
  // Only a KeyError counts as a missing argument; another exception raised by the mapping reaches
  // the caller unchanged. The KeyError is cleared first so that it is not left pending under the
  // MessageError.
  if (!PyErr_ExceptionMatches(PyExc_KeyError)) pavix::py::throw_pending();
  PyErr_Clear();
  throw_error(ErrorCode::missing_message_argument, text::encode_utf8_keeping_surrogates(name));
}

}  // namespace

void InterpreterHost::append_plain_value(const std::u32string& name, std::u32string& out) {
  object value = lookup(arguments_, name);
  PyObject* v = value.ptr();
  // The exact built-in kinds first: none of them can be a decimal number.
  if (PyUnicode_CheckExact(v)) return py::append_code_points(v, out);
  // Must come before the int tests, since bool is a subclass of int and True would otherwise print
  // as 1.
  if (PyBool_Check(v)) return append_ascii(v == Py_True ? "true" : "false", out);
  if (PyLong_CheckExact(v)) {
    // An int too large for 64 bits gives no number and falls through to the PyLong_Check branch
    // below, which prints its digits directly.
    if (auto number = small_int_number(v)) return append_ascii(format_decimal(*number), out);
  }
  if (is_decimal(v)) {
    const auto number = parse_decimal(str_of(v));
    if (!number) throw_error(ErrorCode::decimal_argument_without_text);
    return append_ascii(format_decimal(*number), out);
  }
  // Subclasses of str and int are handled here, after the Decimal test that the exact built-in
  // types skip.
  if (PyUnicode_Check(v)) return py::append_code_points(v, out);
  if (PyLong_Check(v)) {
    out += repr_with(PyLong_Type.tp_repr, v);
    return;
  }
  if (PyFloat_Check(v)) {
    out += repr_with(PyFloat_Type.tp_repr, v);
    return;
  }
  py::throw_expected("str, int, float, Decimal or bool", v);
}

std::u32string InterpreterHost::select_key(const std::u32string& name) {
  object value = lookup(arguments_, name);
  // A shortcut for exact strings; everything else, subclasses of str included, goes through str().
  // A bool therefore selects by "True" or "False", not by the lower-case words append_plain_value
  // writes.
  if (PyUnicode_CheckExact(value.ptr())) return py::code_points(value.ptr());
  return str_of(value.ptr());
}

// The number a choice is made on, or nothing when the value has none. Bools are refused before the
// int test would accept them as 0 or 1, while a str is parsed for a number.
std::optional<DecimalNumber> InterpreterHost::choice_number(const std::u32string& name) {
  object value = lookup(arguments_, name);
  PyObject* v = value.ptr();
  if (PyBool_Check(v)) return std::nullopt;
  if (PyUnicode_Check(v)) return parse_decimal(py::code_points(v));
  if (PyLong_Check(v)) {
    if (auto number = small_int_number(v)) return number;
    // Beyond 64 bits the digits are parsed from the int's text, so a large value is not clamped.
    return parse_decimal(repr_with(PyLong_Type.tp_repr, v));
  }
  if (PyFloat_Check(v)) return parse_decimal(repr_with(PyFloat_Type.tp_repr, v));
  if (is_decimal(v)) return parse_decimal(str_of(v));
  return std::nullopt;
}

DecimalContext InterpreterHost::decimal_context() {
  static PyObject* const prec = pavix::py::interned_name("prec");
  static PyObject* const emin = pavix::py::interned_name("Emin");
  static PyObject* const emax = pavix::py::interned_name("Emax");
  static PyObject* const clamp = pavix::py::interned_name("clamp");
  // Kept in the object so that the second step reads this same context, even if the thread's
  // current one is replaced in between.
  context_ = checked(PyObject_CallNoArgs(py::current_value(kGetContext).ptr()));
  DecimalContext result;
  result.precision = int_attribute(context_.ptr(), prec);
  result.emin = int_attribute(context_.ptr(), emin);
  result.emax = int_attribute(context_.ptr(), emax);
  result.clamp = int_attribute(context_.ptr(), clamp) != 0;
  // Marks the rounding mode as still unread; it and the two trap flags are filled in by
  // complete_decimal_context.
  result.rounding_known = false;
  return result;
}

void InterpreterHost::complete_decimal_context(DecimalContext& result) {
  static PyObject* const rounding_name = pavix::py::interned_name("rounding");
  static PyObject* const traps_name = pavix::py::interned_name("traps");
  // Needs the context_ set by decimal_context; before that call it holds no object to read from.
  object rounding = checked(PyObject_GetAttr(context_.ptr(), rounding_name));
  result.rounding = rounding_named(rounding.ptr());
  object traps = checked(PyObject_GetAttr(context_.ptr(), traps_name));
  result.trap_inexact = trapped(traps.ptr(), py::current_value(kInexact).ptr());
  result.trap_rounded = trapped(traps.ptr(), py::current_value(kRounded).ptr());
}

DecimalNumber InterpreterHost::subtract_fully(const DecimalNumber& a, const DecimalNumber& b) {
  object left = decimal_of(a);
  object right = decimal_of(b);
  // Python's own subtraction, so the thread's current context applies: the difference is rounded
  // to its precision, and a signal it traps is raised as an exception.
  object difference = checked(PyNumber_Subtract(left.ptr(), right.ptr()));
  auto number = parse_decimal(str_of(difference.ptr()));
  if (!number) throw_error(ErrorCode::decimal_difference_without_text);
  return *std::move(number);
}

}  // namespace pavix::bindings::messages
