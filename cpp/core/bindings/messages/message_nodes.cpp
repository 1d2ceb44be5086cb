#include "bindings/messages/message_nodes.hpp"

#include <nanobind/nanobind.h>

#include "messages/limits.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/py/code_points.hpp"
#include "pavix/py/record.hpp"
#include "pavix/py/type_check.hpp"

namespace pavix::bindings::messages {

NodeClasses g_node_classes;

namespace {

using py::Ref;

[[noreturn]] void throw_python_error() {
  throw nanobind::python_error();
}

Ref checked(PyObject* result) {
  if (!result) throw_python_error();
  return Ref(result);
}

Ref text_of(std::u32string_view text) {
  Ref result = py::str_of_code_points(text);
  if (!result) throw_python_error();
  return result;
}

std::u32string code_points_of(PyObject* text) {
  std::u32string out;
  if (!py::code_points(text, out)) throw_python_error();
  return out;
}

// ---- trees into records -----------------------------------------------------------------

Ref call(PyObject* cls, std::initializer_list<PyObject*> args) {
  return checked(PyObject_Vectorcall(cls, args.begin(), args.size(), nullptr));
}

Ref optional_text(const std::optional<std::u32string>& text) {
  return text ? text_of(*text) : Ref::borrow(Py_None);
}

Ref offset_record(const DecimalNumber& offset) {
  if (offset.is_zero() && !offset.negative && offset.exponent == 0)
    return Ref::borrow(g_node_classes.decimal_zero);
  Ref text = checked(PyUnicode_FromString(to_scientific_string(offset).c_str()));
  return call(g_node_classes.decimal, {text.get()});
}

Ref to_record(const MessageNode& node) {
  if (const auto* text = std::get_if<TextNode>(&node.value)) {
    Ref value = text_of(text->value);
    return call(g_node_classes.text_node, {value.get()});
  }
  if (const auto* argument = std::get_if<ArgumentNode>(&node.value)) {
    Ref name = text_of(argument->name);
    Ref type = optional_text(argument->format_type);
    Ref style = optional_text(argument->style);
    return call(g_node_classes.argument_node, {name.get(), type.get(), style.get()});
  }
  if (std::holds_alternative<PoundNode>(node.value)) return call(g_node_classes.pound_node, {});
  const auto& select = std::get<SelectNode>(node.value);
  Ref options = checked(PyTuple_New(static_cast<Py_ssize_t>(select.options.size())));
  for (size_t i = 0; i < select.options.size(); ++i) {
    Ref selector = text_of(select.options[i].selector);
    Ref message = to_records(select.options[i].message);
    Ref option = call(g_node_classes.message_option, {selector.get(), message.get()});
    PyTuple_SET_ITEM(options.get(), static_cast<Py_ssize_t>(i), option.release());
  }
  Ref name = text_of(select.name);
  Ref offset = offset_record(select.offset);
  PyObject* kind = g_node_classes.kinds[static_cast<int>(select.kind)];
  return call(g_node_classes.select_node, {name.get(), kind, offset.get(), options.get()});
}

// ---- records into trees -------------------------------------------------------------------

std::string expected_message(const char* expected, PyObject* value) {
  Ref name = checked(py::type_display_name(value));
  Ref text = checked(PyUnicode_FromFormat("%s object expected; got %U", expected, name.get()));
  return PyUnicode_AsUTF8(text.get());
}

MessageNode invalid(const char* expected, PyObject* value) {
  return MessageNode{InvalidNode{expected_message(expected, value)}};
}

bool is_a(PyObject* value, PyObject* cls) {
  return Py_TYPE(value) == reinterpret_cast<PyTypeObject*>(cls);
}

// Field `index` of a node record, held strongly; TypeError for a field left unset (a record
// made by __new__ and an incomplete __setstate__, or by a pickle naming only the class).
Ref field(PyObject* record, size_t index, const char* name) {
  PyObject* value = record::record_slots(record)[index];
  if (!value)
    throw TypeError(std::string(Py_TYPE(record)->tp_name) + " has no value for its field '" +
                    name + "'");
  return Ref::borrow(value);
}

std::optional<std::u32string> optional_code_points(PyObject* value) {
  if (value == Py_None) return std::nullopt;
  return code_points_of(value);
}

Message read_message(PyObject* message, int64_t depth);

MessageNode read_select(PyObject* record, int64_t depth) {
  // All four fields first: the str() of the offset below runs interpreter code.
  Ref name = field(record, 0, "name");
  Ref kind = field(record, 1, "kind");
  Ref offset = field(record, 2, "offset");
  Ref options = field(record, 3, "options");
  SelectNode node;
  node.name = code_points_of(name.get());
  bool known_kind = false;
  for (int i = 0; i < 3; ++i) {
    if (kind.get() == g_node_classes.kinds[i]) {
      node.kind = static_cast<SelectorKind>(i);
      known_kind = true;
    }
  }
  if (!known_kind) return invalid("SelectorKind", kind.get());
  Ref offset_text = checked(PyObject_Str(offset.get()));
  auto parsed = parse_decimal(code_points_of(offset_text.get()));
  if (!parsed) return invalid("Decimal", offset.get());
  node.offset = *std::move(parsed);
  if (!PyTuple_Check(options.get())) return invalid("tuple", options.get());
  // The tuple is held, so its items live while they are read.
  for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(options.get()); ++i) {
    PyObject* option = PyTuple_GET_ITEM(options.get(), i);
    if (!is_a(option, g_node_classes.message_option)) return invalid("MessageOption", option);
    Ref selector = field(option, 0, "selector");
    Ref message = field(option, 1, "message");
    node.options.push_back(
        MessageOption{code_points_of(selector.get()), read_message(message.get(), depth + 1)});
  }
  return MessageNode{std::move(node)};
}

MessageNode read_node(PyObject* record, int64_t depth) {
  if (is_a(record, g_node_classes.text_node))
    return MessageNode{TextNode{code_points_of(field(record, 0, "value").get())}};
  if (is_a(record, g_node_classes.argument_node)) {
    Ref name = field(record, 0, "name");
    Ref type = field(record, 1, "format_type");
    Ref style = field(record, 2, "style");
    return MessageNode{ArgumentNode{code_points_of(name.get()), optional_code_points(type.get()),
                                    optional_code_points(style.get())}};
  }
  if (is_a(record, g_node_classes.pound_node)) return MessageNode{PoundNode{}};
  if (is_a(record, g_node_classes.select_node)) return read_select(record, depth);
  return invalid("TextNode, ArgumentNode, PoundNode or SelectNode", record);
}

Message read_message(PyObject* message, int64_t depth) {
  if (depth > kMaxMessageRecursion)
    throw NamedError("builtins", "RecursionError",
                     "maximum recursion depth exceeded while reading a message");
  Message nodes;
  if (!PyTuple_Check(message)) {
    nodes.push_back(invalid("tuple", message));
    return nodes;
  }
  Ref held = Ref::borrow(message);
  nodes.reserve(static_cast<size_t>(PyTuple_GET_SIZE(message)));
  for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(message); ++i)
    nodes.push_back(read_node(PyTuple_GET_ITEM(message, i), depth));
  return nodes;
}

}  // namespace

Ref to_records(const Message& message) {
  Ref nodes = checked(PyTuple_New(static_cast<Py_ssize_t>(message.size())));
  for (size_t i = 0; i < message.size(); ++i)
    PyTuple_SET_ITEM(nodes.get(), static_cast<Py_ssize_t>(i), to_record(message[i]).release());
  return nodes;
}

Message from_records(PyObject* message) {
  return read_message(message, 0);
}

}  // namespace pavix::bindings::messages
