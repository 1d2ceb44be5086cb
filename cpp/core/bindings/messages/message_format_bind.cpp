// The message parser and formatter as the module pavix.messages.message_format sees them:
// node records in and out, argument values, plural categories and the decimal context
// taken from the interpreter.
#include <nanobind/nanobind.h>

#include <cstdint>
#include <string>

#include "messages/message_error.hpp"
#include "messages/message_formatter.hpp"
#include "messages/message_memo.hpp"
#include "messages/message_parser.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/record.hpp"
#include "pavix/py/type_check.hpp"

namespace nb = nanobind;
using namespace pavix::messages;
using pavix::py::Ref;

namespace {

// The module's classes, handed over once when the module loads; kept for the process's life.
struct Classes {
  PyObject* text_node = nullptr;
  PyObject* argument_node = nullptr;
  PyObject* pound_node = nullptr;
  PyObject* message_option = nullptr;
  PyObject* select_node = nullptr;
  PyObject* kinds[3] = {};  // SelectorKind members in declaration order
  PyObject* decimal = nullptr;
  PyObject* decimal_zero = nullptr;
  PyObject* error = nullptr;  // MessageFormatError
};
Classes g_classes;

[[noreturn]] void throw_python_error() {
  throw nb::python_error();
}

PyObject* checked(PyObject* result) {
  if (!result) throw_python_error();
  return result;
}

std::u32string to_u32(PyObject* text) {
  if (!PyUnicode_Check(text)) {
    pavix::py::raise_expected("str", text);
    throw_python_error();
  }
  const Py_ssize_t length = PyUnicode_GET_LENGTH(text);
  std::u32string out(static_cast<size_t>(length), U'\0');
  if (length && !PyUnicode_AsUCS4(text, reinterpret_cast<Py_UCS4*>(out.data()), length, 0))
    throw_python_error();
  return out;
}

Ref from_u32(std::u32string_view text) {
  return Ref(checked(PyUnicode_FromKindAndData(PyUnicode_4BYTE_KIND, text.data(),
                                               static_cast<Py_ssize_t>(text.size()))));
}

std::u32string str_of(PyObject* value) {
  Ref text(checked(PyObject_Str(value)));
  return to_u32(text.get());
}

std::u32string repr_with(reprfunc repr, PyObject* value) {
  Ref text(checked(repr(value)));
  return to_u32(text.get());
}

int64_t clamped_int(PyObject* value) {
  int overflow = 0;
  const long long result = PyLong_AsLongLongAndOverflow(value, &overflow);
  if (result == -1 && PyErr_Occurred()) throw_python_error();
  if (overflow > 0) return INT64_MAX;
  if (overflow < 0) return INT64_MIN;
  return result;
}

void set_message_error(const MessageError& error) {
  Ref text;
  if (error.quoted) {
    Ref quoted = from_u32(*error.quoted);
    Ref shown(PyObject_Repr(quoted.get()));
    if (!shown) return;
    text = Ref(
        PyUnicode_FromFormat("%s%U%s", error.prefix.c_str(), shown.get(), error.suffix.c_str()));
  } else {
    text = Ref(PyUnicode_FromString(error.prefix.c_str()));
  }
  if (!text) return;
  PyObject* cls = g_classes.error ? g_classes.error : PyExc_ValueError;
  PyErr_SetObject(cls, text.get());
}

// ---- message trees into node records --------------------------------------------------

Ref call(PyObject* cls, std::initializer_list<PyObject*> args) {
  return Ref(checked(PyObject_Vectorcall(cls, args.begin(), args.size(), nullptr)));
}

Ref optional_text(const std::optional<std::u32string>& text) {
  return text ? from_u32(*text) : Ref::borrow(Py_None);
}

Ref to_records(const Message& message);

Ref offset_record(const DecimalNumber& offset) {
  if (offset.is_zero() && !offset.negative && offset.exponent == 0)
    return Ref::borrow(g_classes.decimal_zero);
  Ref text(checked(PyUnicode_FromString(to_scientific_string(offset).c_str())));
  return call(g_classes.decimal, {text.get()});
}

Ref to_record(const MessageNode& node) {
  if (const auto* text = std::get_if<TextNode>(&node.value)) {
    Ref value = from_u32(text->value);
    return call(g_classes.text_node, {value.get()});
  }
  if (const auto* argument = std::get_if<ArgumentNode>(&node.value)) {
    Ref name = from_u32(argument->name);
    Ref type = optional_text(argument->format_type);
    Ref style = optional_text(argument->style);
    return call(g_classes.argument_node, {name.get(), type.get(), style.get()});
  }
  if (std::holds_alternative<PoundNode>(node.value)) return call(g_classes.pound_node, {});
  const auto& select = std::get<SelectNode>(node.value);
  Ref options(checked(PyTuple_New(static_cast<Py_ssize_t>(select.options.size()))));
  for (size_t i = 0; i < select.options.size(); ++i) {
    Ref selector = from_u32(select.options[i].selector);
    Ref message = to_records(select.options[i].message);
    Ref option = call(g_classes.message_option, {selector.get(), message.get()});
    PyTuple_SET_ITEM(options.get(), static_cast<Py_ssize_t>(i), option.release());
  }
  Ref name = from_u32(select.name);
  Ref offset = offset_record(select.offset);
  PyObject* kind = g_classes.kinds[static_cast<int>(select.kind)];
  return call(g_classes.select_node, {name.get(), kind, offset.get(), options.get()});
}

Ref to_records(const Message& message) {
  Ref nodes(checked(PyTuple_New(static_cast<Py_ssize_t>(message.size()))));
  for (size_t i = 0; i < message.size(); ++i)
    PyTuple_SET_ITEM(nodes.get(), static_cast<Py_ssize_t>(i), to_record(message[i]).release());
  return nodes;
}

// ---- node records into message trees --------------------------------------------------

std::string expected_message(const char* expected, PyObject* value) {
  Ref name(checked(pavix::py::type_display_name(value)));
  Ref text(checked(PyUnicode_FromFormat("%s object expected; got %U", expected, name.get())));
  return PyUnicode_AsUTF8(text.get());
}

bool is_record(PyObject* value, PyObject* cls) {
  return Py_TYPE(value) == reinterpret_cast<PyTypeObject*>(cls) &&
         pavix::record::record_slots(value)[0] != nullptr;
}

std::optional<std::u32string> optional_u32(PyObject* value) {
  if (value == Py_None) return std::nullopt;
  return to_u32(value);
}

Message from_records(PyObject* message, int64_t depth);

MessageNode invalid(const char* expected, PyObject* value) {
  return MessageNode{InvalidNode{expected_message(expected, value)}};
}

MessageNode from_select_record(PyObject* record, int64_t depth) {
  PyObject** fields = pavix::record::record_slots(record);
  SelectNode node;
  node.name = to_u32(fields[0]);
  bool known_kind = false;
  for (int i = 0; i < 3; ++i) {
    if (fields[1] == g_classes.kinds[i]) {
      node.kind = static_cast<SelectorKind>(i);
      known_kind = true;
    }
  }
  if (!known_kind) return invalid("SelectorKind", fields[1]);
  auto offset = parse_decimal(str_of(fields[2]));
  if (!offset) return invalid("Decimal", fields[2]);
  node.offset = *offset;
  PyObject* options = fields[3];
  if (!PyTuple_Check(options)) return invalid("tuple", options);
  for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(options); ++i) {
    PyObject* option = PyTuple_GET_ITEM(options, i);
    if (!is_record(option, g_classes.message_option)) return invalid("MessageOption", option);
    PyObject** option_fields = pavix::record::record_slots(option);
    node.options.push_back(
        MessageOption{to_u32(option_fields[0]), from_records(option_fields[1], depth + 1)});
  }
  return MessageNode{std::move(node)};
}

MessageNode from_record(PyObject* record, int64_t depth) {
  if (is_record(record, g_classes.text_node))
    return MessageNode{TextNode{to_u32(pavix::record::record_slots(record)[0])}};
  if (is_record(record, g_classes.argument_node)) {
    PyObject** fields = pavix::record::record_slots(record);
    return MessageNode{
        ArgumentNode{to_u32(fields[0]), optional_u32(fields[1]), optional_u32(fields[2])}};
  }
  if (Py_TYPE(record) == reinterpret_cast<PyTypeObject*>(g_classes.pound_node))
    return MessageNode{PoundNode{}};
  if (is_record(record, g_classes.select_node)) return from_select_record(record, depth);
  return invalid("TextNode, ArgumentNode, PoundNode or SelectNode", record);
}

Message from_records(PyObject* message, int64_t depth) {
  if (depth > kMaxMessageRecursion)
    throw pavix::NamedError("builtins", "RecursionError",
                            "maximum recursion depth exceeded while reading a message");
  Message nodes;
  if (!PyTuple_Check(message)) {
    nodes.push_back(invalid("tuple", message));
    return nodes;
  }
  nodes.reserve(static_cast<size_t>(PyTuple_GET_SIZE(message)));
  for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(message); ++i)
    nodes.push_back(from_record(PyTuple_GET_ITEM(message, i), depth));
  return nodes;
}

// ---- the interpreter's side of formatting ---------------------------------------------

PyObject* decimal_module() {
  static PyObject* module = checked(PyImport_ImportModule("decimal"));
  return module;
}

Rounding rounding_named(PyObject* name) {
  static const std::pair<const char*, Rounding> kModes[] = {
      {"ROUND_DOWN", Rounding::Down},          {"ROUND_HALF_UP", Rounding::HalfUp},
      {"ROUND_HALF_EVEN", Rounding::HalfEven}, {"ROUND_CEILING", Rounding::Ceiling},
      {"ROUND_FLOOR", Rounding::Floor},        {"ROUND_UP", Rounding::Up},
      {"ROUND_HALF_DOWN", Rounding::HalfDown}, {"ROUND_05UP", Rounding::ZeroFiveUp}};
  for (const auto& [text, mode] : kModes)
    if (PyUnicode_Check(name) && PyUnicode_CompareWithASCIIString(name, text) == 0) return mode;
  throw pavix::RuntimeError("unknown decimal rounding mode");
}

int64_t int_attribute(PyObject* object, const char* name) {
  Ref value(checked(PyObject_GetAttrString(object, name)));
  return clamped_int(value.get());
}

bool trapped(PyObject* traps, const char* signal) {
  Ref cls(checked(PyObject_GetAttrString(decimal_module(), signal)));
  Ref flag(checked(PyObject_GetItem(traps, cls.get())));
  const int truth = PyObject_IsTrue(flag.get());
  if (truth < 0) throw_python_error();
  return truth;
}

class InterpreterHost : public FormatHost {
 public:
  InterpreterHost(PyObject* arguments, PyObject* locale, PyObject* plural_category)
      : arguments_(arguments), locale_(locale), plural_category_(plural_category) {}

  PlainValue plain_value(const std::u32string& name) override {
    Ref value = lookup(name);
    PyObject* v = value.get();
    const int is_decimal = PyObject_IsInstance(v, g_classes.decimal);
    if (is_decimal < 0) throw_python_error();
    if (is_decimal) return {true, str_of(v)};
    if (PyBool_Check(v)) return {false, v == Py_True ? U"true" : U"false"};
    if (PyUnicode_Check(v)) return {false, to_u32(v)};
    if (PyLong_Check(v)) return {false, repr_with(PyLong_Type.tp_repr, v)};
    if (PyFloat_Check(v)) return {false, repr_with(PyFloat_Type.tp_repr, v)};
    pavix::py::raise_expected("str, int, float, Decimal or bool", v);
    throw_python_error();
  }

  std::u32string select_key(const std::u32string& name) override {
    return str_of(lookup(name).get());
  }

  std::optional<std::u32string> numeric_text(const std::u32string& name) override {
    Ref value = lookup(name);
    PyObject* v = value.get();
    if (PyBool_Check(v)) return std::nullopt;
    if (PyUnicode_Check(v)) return to_u32(v);
    if (PyLong_Check(v)) return repr_with(PyLong_Type.tp_repr, v);
    if (PyFloat_Check(v)) return repr_with(PyFloat_Type.tp_repr, v);
    const int is_decimal = PyObject_IsInstance(v, g_classes.decimal);
    if (is_decimal < 0) throw_python_error();
    if (is_decimal) return str_of(v);
    return std::nullopt;
  }

  std::u32string plural_category(const std::string& number, bool ordinal) override {
    Ref text(checked(PyUnicode_FromString(number.c_str())));
    Ref category = call(plural_category_, {locale_, text.get(), ordinal ? Py_True : Py_False});
    return to_u32(category.get());
  }

  DecimalContext decimal_context() override {
    Ref context(checked(PyObject_CallMethod(decimal_module(), "getcontext", nullptr)));
    DecimalContext result;
    result.precision = int_attribute(context.get(), "prec");
    result.emin = int_attribute(context.get(), "Emin");
    result.emax = int_attribute(context.get(), "Emax");
    result.clamp = int_attribute(context.get(), "clamp") != 0;
    Ref rounding(checked(PyObject_GetAttrString(context.get(), "rounding")));
    result.rounding = rounding_named(rounding.get());
    Ref traps(checked(PyObject_GetAttrString(context.get(), "traps")));
    result.trap_inexact = trapped(traps.get(), "Inexact");
    result.trap_rounded = trapped(traps.get(), "Rounded");
    return result;
  }

  std::u32string subtract_fully(const std::string& a, const std::string& b) override {
    Ref a_text(checked(PyUnicode_FromString(a.c_str())));
    Ref b_text(checked(PyUnicode_FromString(b.c_str())));
    Ref left = call(g_classes.decimal, {a_text.get()});
    Ref right = call(g_classes.decimal, {b_text.get()});
    Ref difference(checked(PyNumber_Subtract(left.get(), right.get())));
    return str_of(difference.get());
  }

 private:
  Ref lookup(const std::u32string& name) {
    Ref key = from_u32(name);
    PyObject* value = PyObject_GetItem(arguments_, key.get());
    if (value) return Ref(value);
    if (!PyErr_ExceptionMatches(PyExc_KeyError)) throw_python_error();
    PyErr_Clear();
    throw MessageError("Missing message argument ", name, "");
  }

  PyObject* arguments_;
  PyObject* locale_;
  PyObject* plural_category_;
};

nb::object as_object(Ref ref) {
  return nb::steal(ref.release());
}

nb::object format_tree(const Message& message, nb::handle arguments, nb::handle locale,
                       nb::handle plural_category) {
  InterpreterHost host(arguments.ptr(), locale.ptr(), plural_category.ptr());
  return as_object(from_u32(format_message(message, host)));
}

// ---- the parser object ----------------------------------------------------------------

char32_t one_character(nb::handle text) {
  const std::u32string value = to_u32(text.ptr());
  if (value.size() != 1) throw pavix::ValueError("one character expected");
  return value[0];
}

void configure(nb::handle text_node, nb::handle argument_node, nb::handle pound_node,
               nb::handle message_option, nb::handle select_node, nb::tuple kinds,
               nb::handle decimal, nb::handle error) {
  if (kinds.size() != 3) throw pavix::ValueError("three selector kinds expected");
  auto keep = [](nb::handle object) { return object.inc_ref().ptr(); };
  g_classes.text_node = keep(text_node);
  g_classes.argument_node = keep(argument_node);
  g_classes.pound_node = keep(pound_node);
  g_classes.message_option = keep(message_option);
  g_classes.select_node = keep(select_node);
  for (size_t i = 0; i < 3; ++i) g_classes.kinds[i] = keep(kinds[i]);
  g_classes.decimal = keep(decimal);
  Ref zero(checked(PyLong_FromLong(0)));
  g_classes.decimal_zero = checked(PyObject_CallOneArg(decimal.ptr(), zero.get()));
  g_classes.error = keep(error);
}

}  // namespace

PAVIX_BINDINGS(message_format) {
  nb::register_exception_translator([](const std::exception_ptr& error, void*) {
    try {
      std::rethrow_exception(error);
    } catch (const MessageError& e) {
      set_message_error(e);
    }
  });

  nb::module_ sub = m.def_submodule("message_format", "Message pattern parsing and formatting");
  sub.def("configure", &configure);

  nb::class_<MessageParser>(sub, "Parser")
      .def("__init__",
           [](MessageParser* self, nb::handle pattern, nb::handle maximum_nesting,
              nb::handle maximum_length) {
             new (self) MessageParser(to_u32(pattern.ptr()), clamped_int(maximum_nesting.ptr()),
                                      clamped_int(maximum_length.ptr()));
           })
      .def("parse", [](MessageParser& parser) { return as_object(to_records(parser.parse())); })
      .def_prop_ro(
          "_pattern",
          [](const MessageParser& parser) { return as_object(from_u32(parser.pattern())); })
      .def_prop_ro("_position", &MessageParser::position)
      .def_prop_ro("_maximum_nesting", &MessageParser::maximum_nesting)
      .def("_peek",
           [](const MessageParser& parser) -> nb::object {
             const auto next = parser.peek();
             if (!next) return nb::none();
             return as_object(from_u32(std::u32string(1, *next)));
           })
      .def("_skip_space", &MessageParser::skip_space)
      .def("_read_until",
           [](MessageParser& parser, nb::iterable delimiters) {
             std::u32string set;
             for (nb::handle delimiter : delimiters) set.push_back(one_character(delimiter));
             return as_object(from_u32(parser.read_until(set)));
           })
      .def("_read_until_space_or",
           [](MessageParser& parser, nb::handle delimiter) {
             return as_object(from_u32(parser.read_until_space_or(one_character(delimiter))));
           })
      .def("_expect",
           [](MessageParser& parser, nb::handle value) { parser.expect(one_character(value)); })
      .def("_read_balanced_style",
           [](MessageParser& parser) { return as_object(from_u32(parser.read_balanced_style())); })
      .def("_parse_apostrophe", [](MessageParser& parser, bool in_plural) {
        return as_object(from_u32(parser.parse_apostrophe(in_plural)));
      });

  sub.def("format_pattern", [](nb::handle pattern, nb::handle arguments, nb::handle locale,
                               nb::handle plural_category) {
    const auto message = parse_default_message(to_u32(pattern.ptr()));
    return format_tree(*message, arguments, locale, plural_category);
  });
  sub.def("format_nodes", [](nb::handle message, nb::handle arguments, nb::handle locale,
                             nb::handle plural_category) {
    return format_tree(from_records(message.ptr(), 0), arguments, locale, plural_category);
  });
}
