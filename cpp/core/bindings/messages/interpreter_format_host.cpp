#include "bindings/messages/interpreter_format_host.hpp"

#include <nanobind/nanobind.h>

#include <cstdint>
#include <string>

#include "messages/message_error.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/py/code_points.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/type_check.hpp"

namespace pavix::bindings::messages {
namespace {

using py::Ref;

[[noreturn]] void throw_python_error() {
  throw nanobind::python_error();
}

Ref checked(PyObject* result) {
  if (!result) throw_python_error();
  return Ref(result);
}

std::u32string code_points_of(PyObject* text) {
  std::u32string out;
  if (!py::code_points(text, out)) throw_python_error();
  return out;
}

void append_code_points(PyObject* text, std::u32string& out) {
  const Py_ssize_t length = PyUnicode_GET_LENGTH(text);
  const int kind = PyUnicode_KIND(text);
  const void* data = PyUnicode_DATA(text);
  const size_t start = out.size();
  out.resize(start + static_cast<size_t>(length));
  for (Py_ssize_t i = 0; i < length; ++i)
    out[start + static_cast<size_t>(i)] = PyUnicode_READ(kind, data, i);
}

void append_ascii(std::string_view text, std::u32string& out) {
  out.append(text.begin(), text.end());
}

// The interpreter objects formatting needs, looked up once.
struct Interned {
  PyObject* decimal = nullptr;      // decimal.Decimal
  PyObject* getcontext = nullptr;   // decimal.getcontext
  PyObject* inexact = nullptr;      // decimal.Inexact
  PyObject* rounded = nullptr;      // decimal.Rounded
  PyObject* prec = nullptr;         // attribute names of a context
  PyObject* emin = nullptr;
  PyObject* emax = nullptr;
  PyObject* clamp = nullptr;
  PyObject* rounding = nullptr;
  PyObject* traps = nullptr;
  PyObject* half_even = nullptr;    // decimal.ROUND_HALF_EVEN
};
Interned g;

PyObject* intern(const char* text) {
  PyObject* name = PyUnicode_InternFromString(text);
  if (!name) throw_python_error();
  return name;
}

// The value of an int that fits 64 bits as a decimal number, or nothing.
std::optional<DecimalNumber> small_int_number(PyObject* value) {
  int overflow = 0;
  const long long whole = PyLong_AsLongLongAndOverflow(value, &overflow);
  if (overflow) return std::nullopt;
  if (whole == -1 && PyErr_Occurred()) throw_python_error();
  DecimalNumber number;
  number.negative = whole < 0;
  const uint64_t magnitude =
      whole < 0 ? 0 - static_cast<uint64_t>(whole) : static_cast<uint64_t>(whole);
  number.coefficient = std::to_string(magnitude);
  return number;
}

std::u32string repr_with(reprfunc repr, PyObject* value) {
  Ref text = checked(repr(value));
  return code_points_of(text.get());
}

bool is_decimal(PyObject* value) {
  const int result = PyObject_IsInstance(value, g.decimal);
  if (result < 0) throw_python_error();
  return result;
}

std::u32string str_of(PyObject* value) {
  Ref text = checked(PyObject_Str(value));
  return code_points_of(text.get());
}

int64_t clamped_int(PyObject* value) {
  int overflow = 0;
  const long long result = PyLong_AsLongLongAndOverflow(value, &overflow);
  if (result == -1 && PyErr_Occurred()) throw_python_error();
  if (overflow > 0) return INT64_MAX;
  if (overflow < 0) return INT64_MIN;
  return result;
}

int64_t int_attribute(PyObject* object, PyObject* name) {
  Ref value = checked(PyObject_GetAttr(object, name));
  return clamped_int(value.get());
}

Rounding rounding_named(PyObject* name) {
  if (name == g.half_even) return Rounding::HalfEven;  // the default, compared by identity
  static const std::pair<const char*, Rounding> kModes[] = {
      {"ROUND_HALF_EVEN", Rounding::HalfEven}, {"ROUND_DOWN", Rounding::Down},
      {"ROUND_HALF_UP", Rounding::HalfUp},     {"ROUND_CEILING", Rounding::Ceiling},
      {"ROUND_FLOOR", Rounding::Floor},        {"ROUND_UP", Rounding::Up},
      {"ROUND_HALF_DOWN", Rounding::HalfDown}, {"ROUND_05UP", Rounding::ZeroFiveUp}};
  if (PyUnicode_Check(name))
    for (const auto& [text, mode] : kModes)
      if (PyUnicode_CompareWithASCIIString(name, text) == 0) return mode;
  throw RuntimeError("unknown decimal rounding mode");
}

bool trapped(PyObject* traps, PyObject* signal) {
  Ref flag = checked(PyObject_GetItem(traps, signal));
  const int truth = PyObject_IsTrue(flag.get());
  if (truth < 0) throw_python_error();
  return truth;
}

Ref decimal_of(const DecimalNumber& number) {
  Ref text = checked(PyUnicode_FromString(to_scientific_string(number).c_str()));
  return checked(PyObject_CallOneArg(g.decimal, text.get()));
}

// The argument `name`, held strongly; MessageError for a name the mapping lacks.
Ref lookup(PyObject* arguments, const std::u32string& name) {
  Ref key = py::str_of_code_points(name);
  if (!key) throw_python_error();
  PyObject* value = PyObject_GetItem(arguments, key.get());
  if (value) return Ref(value);
  if (!PyErr_ExceptionMatches(PyExc_KeyError)) throw_python_error();
  PyErr_Clear();
  throw MessageError("Missing message argument ", name, "");
}

}  // namespace

void set_decimal_class(PyObject* decimal) {
  Ref module = checked(PyImport_ImportModule("decimal"));
  g.decimal = Py_NewRef(decimal);
  g.getcontext = checked(PyObject_GetAttrString(module.get(), "getcontext")).release();
  g.inexact = checked(PyObject_GetAttrString(module.get(), "Inexact")).release();
  g.rounded = checked(PyObject_GetAttrString(module.get(), "Rounded")).release();
  g.half_even = checked(PyObject_GetAttrString(module.get(), "ROUND_HALF_EVEN")).release();
  g.prec = intern("prec");
  g.emin = intern("Emin");
  g.emax = intern("Emax");
  g.clamp = intern("clamp");
  g.rounding = intern("rounding");
  g.traps = intern("traps");
}

void InterpreterHost::append_plain_value(const std::u32string& name, std::u32string& out) {
  Ref value = lookup(arguments_, name);
  PyObject* v = value.get();
  // The exact built-in kinds first: none of them can be a decimal number.
  if (PyUnicode_CheckExact(v)) return append_code_points(v, out);
  if (PyBool_Check(v)) return append_ascii(v == Py_True ? "true" : "false", out);
  if (PyLong_CheckExact(v)) {
    if (auto number = small_int_number(v)) return append_ascii(format_decimal(*number), out);
  }
  if (is_decimal(v)) {
    const auto number = parse_decimal(str_of(v));
    if (!number) throw RuntimeError("decimal argument without a decimal text");
    return append_ascii(format_decimal(*number), out);
  }
  if (PyUnicode_Check(v)) return append_code_points(v, out);
  if (PyLong_Check(v)) {
    out += repr_with(PyLong_Type.tp_repr, v);
    return;
  }
  if (PyFloat_Check(v)) {
    out += repr_with(PyFloat_Type.tp_repr, v);
    return;
  }
  py::raise_expected("str, int, float, Decimal or bool", v);
  throw_python_error();
}

std::u32string InterpreterHost::select_key(const std::u32string& name) {
  Ref value = lookup(arguments_, name);
  if (PyUnicode_CheckExact(value.get())) return code_points_of(value.get());
  return str_of(value.get());
}

std::optional<DecimalNumber> InterpreterHost::choice_number(const std::u32string& name) {
  Ref value = lookup(arguments_, name);
  PyObject* v = value.get();
  if (PyBool_Check(v)) return std::nullopt;
  if (PyUnicode_Check(v)) return parse_decimal(code_points_of(v));
  if (PyLong_Check(v)) {
    if (auto number = small_int_number(v)) return number;
    return parse_decimal(repr_with(PyLong_Type.tp_repr, v));
  }
  if (PyFloat_Check(v)) return parse_decimal(repr_with(PyFloat_Type.tp_repr, v));
  if (is_decimal(v)) return parse_decimal(str_of(v));
  return std::nullopt;
}

DecimalContext InterpreterHost::decimal_context() {
  context_ = checked(PyObject_CallNoArgs(g.getcontext));
  DecimalContext result;
  result.precision = int_attribute(context_.get(), g.prec);
  result.emin = int_attribute(context_.get(), g.emin);
  result.emax = int_attribute(context_.get(), g.emax);
  result.clamp = int_attribute(context_.get(), g.clamp) != 0;
  result.rounding_known = false;
  return result;
}

void InterpreterHost::complete_decimal_context(DecimalContext& result) {
  Ref rounding = checked(PyObject_GetAttr(context_.get(), g.rounding));
  result.rounding = rounding_named(rounding.get());
  Ref traps = checked(PyObject_GetAttr(context_.get(), g.traps));
  result.trap_inexact = trapped(traps.get(), g.inexact);
  result.trap_rounded = trapped(traps.get(), g.rounded);
}

DecimalNumber InterpreterHost::subtract_fully(const DecimalNumber& a, const DecimalNumber& b) {
  Ref left = decimal_of(a);
  Ref right = decimal_of(b);
  Ref difference = checked(PyNumber_Subtract(left.get(), right.get()));
  auto number = parse_decimal(str_of(difference.get()));
  if (!number) throw RuntimeError("decimal subtraction gave no decimal text");
  return *std::move(number);
}

}  // namespace pavix::bindings::messages
