/*
 * Converts message trees to Python node records and back. Each direction is a mutual recursion:
 * to_records walks a message and to_record builds one node, while read_message walks a tuple and
 * read_node picks the reader, with read_select going down into the options. A NodeClasses made at
 * the entry point is passed through the whole walk, so one conversion works with one set of
 * classes. Building consumes the tree; reading turns objects of the wrong kind into InvalidNode
 * entries, while Python errors and excessive nesting are thrown.
 */
#include "bindings/messages/message_nodes.hpp"

#include <nanobind/nanobind.h>

#include "messages/limits.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/code_points.hpp"
#include "pavix/py/module_attribute.hpp"
#include "pavix/py/record.hpp"
#include "pavix/py/record_argument.hpp"
#include "pavix/py/type_check.hpp"

namespace pavix::bindings::messages {

namespace {

using nanobind::object;
using py::checked;

// The node classes and the selector kinds, looked up where they live.
constexpr const char* kModule = "pavix.messages.message_format";
const py::ModuleAttribute kTextNode(kModule, "TextNode");
const py::ModuleAttribute kArgumentNode(kModule, "ArgumentNode");
const py::ModuleAttribute kPoundNode(kModule, "PoundNode");
const py::ModuleAttribute kMessageOption(kModule, "MessageOption");
const py::ModuleAttribute kSelectNode(kModule, "SelectNode");
const py::ModuleAttribute kDecimal("decimal", "Decimal");
// The order of these names must match the numeric values of SelectorKind, because to_record and
// read_select use the position as the enum value: index 1 is "plural" in both directions.
const py::EnumMembers kSelectorKinds(kModule, "SelectorKind",
                                     {"select", "plural", "selectordinal"});

// The classes of one conversion, held for its length.
struct NodeClasses {
  // These initialisers run when a NodeClasses is constructed, so each class is looked up once per
  // conversion and not once per node.
  object text_node = attribute(kTextNode);
  object argument_node = attribute(kArgumentNode);
  object pound_node = attribute(kPoundNode);
  object message_option = attribute(kMessageOption);
  object select_node = attribute(kSelectNode);
  object decimal = attribute(kDecimal);
  // The snapshot is held here because its members are used as bare pointers, compared by identity
  // in read_select and passed as an argument in to_record.
  std::shared_ptr<const py::EnumMembers::Snapshot> kinds = py::current_members(kSelectorKinds);

  static object attribute(const py::ModuleAttribute& attribute) {
    return py::current_value(attribute);
  }
};

// ---- trees into records -----------------------------------------------------------------

object call(PyObject* cls, std::initializer_list<PyObject*> args) {
  // The arguments are borrowed, so callers keep the owning objects in locals until the call
  // returns.
  return checked(PyObject_Vectorcall(cls, args.begin(), args.size(), nullptr));
}

// Keeps an absent text apart from an empty one: no value becomes None, while an empty text stays
// an empty str. optional_code_points is the inverse.
object optional_text(const std::optional<std::u32string>& text) {
  return text ? py::str_of_code_points(*text) : nanobind::borrow(Py_None);
}

// The offset travels as text, which Decimal reads exactly, with no binary float in between.
object offset_record(const NodeClasses& classes, const DecimalNumber& offset) {
  object text = checked(PyUnicode_FromString(to_scientific_string(offset).c_str()));
  return call(classes.decimal.ptr(), {text.ptr()});
}

// Declared early because select options hold whole messages, so to_record calls back into it. The
// message is not const since its nodes are cleared on the way.
object to_records(const NodeClasses& classes, Message& message);

// Tries the alternatives in turn and takes whatever is left to be a SelectNode. A tree that holds
// an InvalidNode therefore ends in std::bad_variant_access from std::get.
object to_record(const NodeClasses& classes, MessageNode& node) {
  if (const auto* text = std::get_if<TextNode>(&node.value)) {
    object value = py::str_of_code_points(text->value);
    return call(classes.text_node.ptr(), {value.ptr()});
  }
  if (const auto* argument = std::get_if<ArgumentNode>(&node.value)) {
    object name = py::str_of_code_points(argument->name);
    object type = optional_text(argument->format_type);
    object style = optional_text(argument->style);
    return call(classes.argument_node.ptr(), {name.ptr(), type.ptr(), style.ptr()});
  }
  if (std::holds_alternative<PoundNode>(node.value)) return call(classes.pound_node.ptr(), {});
  auto& select = std::get<SelectNode>(node.value);
  // The slots of a new tuple start out null and PyTuple_SET_ITEM takes over a reference, hence the
  // release() below. If a later option throws, the partly filled tuple is still freed correctly.
  object options = checked(PyTuple_New(static_cast<Py_ssize_t>(select.options.size())));
  for (size_t i = 0; i < select.options.size(); ++i) {
    object selector = py::str_of_code_points(select.options[i].selector);
    object message = to_records(classes, select.options[i].message);
    object option = call(classes.message_option.ptr(), {selector.ptr(), message.ptr()});
    PyTuple_SET_ITEM(options.ptr(), static_cast<Py_ssize_t>(i), option.release().ptr());
  }
  object name = py::str_of_code_points(select.name);
  object offset = offset_record(classes, select.offset);
  PyObject* kind = classes.kinds->member(static_cast<size_t>(select.kind));
  return call(classes.select_node.ptr(), {name.ptr(), kind, offset.ptr(), options.ptr()});
}

// ---- records into trees -------------------------------------------------------------------

std::string expected_message(const char* expected, PyObject* value) {
  object name = checked(py::type_display_name(value));
  object text = checked(PyUnicode_FromFormat("%s object expected; got %U", expected, name.ptr()));
  // A type name can contain lone surrogates, which strict UTF-8 refuses. With backslashreplace
  // they are written as escapes, so building the error text does not itself fail on them.
  object bytes = checked(PyUnicode_AsEncodedString(text.ptr(), "utf-8", "backslashreplace"));
  return std::string(PyBytes_AS_STRING(bytes.ptr()),
                     static_cast<size_t>(PyBytes_GET_SIZE(bytes.ptr())));
}

// Records the problem in the tree instead of throwing. The text is made at once, since the node
// keeps no reference to the offending object.
MessageNode invalid(const char* expected, PyObject* value) {
  return MessageNode{InvalidNode{expected_message(expected, value)}};
}

// A record of `cls`, whose fields may be read by position.
bool is_a(PyObject* value, PyObject* cls) {
  // The type must match exactly, so an instance of a subclass is refused.
  return Py_TYPE(value) == reinterpret_cast<PyTypeObject*>(cls) && record::is_record(value);
}

// Field `index` of a node record, held strongly; TypeError for a field left unset (a record
// made by __new__ and an incomplete __setstate__, or by a pickle naming only the class).
object field(PyObject* record, size_t index) {
  return checked(record::checked_field(record, index));
}

std::optional<std::u32string> optional_code_points(PyObject* value) {
  if (value == Py_None) return std::nullopt;
  return py::code_points(value);
}

Message read_message(const NodeClasses& classes, PyObject* message, int64_t depth);

// Checks kind, then offset, then options, and the first failure makes the whole select one
// InvalidNode, dropping what was read before it. `depth` is that of the message holding this
// record.
MessageNode read_select(const NodeClasses& classes, PyObject* record, int64_t depth) {
  // All four fields first: the str() of the offset below runs interpreter code.
  object name = field(record, 0);
  object kind = field(record, 1);
  object offset = field(record, 2);
  object options = field(record, 3);
  SelectNode node;
  node.name = py::code_points(name.ptr());
  bool known_kind = false;
  // The bound is the number of names in kSelectorKinds. Enum members are single objects, so
  // comparing pointers is enough, and the matching index becomes the SelectorKind.
  for (int i = 0; i < 3; ++i) {
    if (kind.ptr() == classes.kinds->member(static_cast<size_t>(i))) {
      node.kind = static_cast<SelectorKind>(i);
      known_kind = true;
    }
  }
  if (!known_kind) return invalid("SelectorKind", kind.ptr());
  // The test is on the text and not on the class: whatever str() gives must parse as a decimal. An
  // exception raised by str() itself is passed on.
  object offset_text = checked(PyObject_Str(offset.ptr()));
  auto parsed = parse_decimal(py::code_points(offset_text.ptr()));
  if (!parsed) return invalid("Decimal", offset.ptr());
  node.offset = *std::move(parsed);
  if (!PyTuple_Check(options.ptr())) return invalid("tuple", options.ptr());
  // The tuple is held, so its items live while they are read.
  for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(options.ptr()); ++i) {
    PyObject* option = PyTuple_GET_ITEM(options.ptr(), i);
    if (!is_a(option, classes.message_option.ptr())) return invalid("MessageOption", option);
    object selector = field(option, 0);
    object message = field(option, 1);
    // Only here does the depth grow. The outermost message is read at 0, the message of an option
    // at 1, and one inside a select in that option at 2.
    node.options.push_back(MessageOption{py::code_points(selector.ptr()),
                                         read_message(classes, message.ptr(), depth + 1)});
  }
  return MessageNode{std::move(node)};
}

MessageNode read_node(const NodeClasses& classes, PyObject* record, int64_t depth) {
  // The temporary from field() lives to the end of the full expression, so the string is still
  // held while its code points are read.
  if (is_a(record, classes.text_node.ptr()))
    return MessageNode{TextNode{py::code_points(field(record, 0).ptr())}};
  if (is_a(record, classes.argument_node.ptr())) {
    object name = field(record, 0);
    object type = field(record, 1);
    object style = field(record, 2);
    return MessageNode{ArgumentNode{py::code_points(name.ptr()), optional_code_points(type.ptr()),
                                    optional_code_points(style.ptr())}};
  }
  if (is_a(record, classes.pound_node.ptr())) return MessageNode{PoundNode{}};
  if (is_a(record, classes.select_node.ptr())) return read_select(classes, record, depth);
  return invalid("TextNode, ArgumentNode, PoundNode or SelectNode", record);
}

Message read_message(const NodeClasses& classes, PyObject* message, int64_t depth) {
  // Checked on entry, before any deeper call, which bounds the use of the C++ stack. A depth equal
  // to the limit is still read; one more throws.
  if (depth > kMaxMessageRecursion) throw_error(ErrorCode::message_nesting_too_deep);
  Message nodes;
  // A value that is no tuple gives a message with a single InvalidNode, so the caller still gets a
  // tree.
  if (!PyTuple_Check(message)) {
    nodes.push_back(invalid("tuple", message));
    return nodes;
  }
  // Held for the loop because the str() of an offset deeper down may run code that drops other
  // references to the tuple.
  object held = nanobind::borrow(message);
  nodes.reserve(static_cast<size_t>(PyTuple_GET_SIZE(message)));
  for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(message); ++i)
    nodes.push_back(read_node(classes, PyTuple_GET_ITEM(message, i), depth));
  return nodes;
}

// Each node is released as soon as its record exists, so a large tree is never held twice.
object to_records(const NodeClasses& classes, Message& message) {
  object nodes = checked(PyTuple_New(static_cast<Py_ssize_t>(message.size())));
  for (size_t i = 0; i < message.size(); ++i) {
    PyTuple_SET_ITEM(nodes.ptr(), static_cast<Py_ssize_t>(i),
                     to_record(classes, message[i]).release().ptr());
    // Overwriting the entry frees its subtree but leaves the vector's size and indices unchanged
    // for the loop.
    message[i] = MessageNode{};
  }
  return nodes;
}

}  // namespace

object to_records(Message message) {
  // The two arguments select the recursive overload above, which empties this function's own
  // by-value copy.
  return to_records(NodeClasses(), message);
}

Message from_records(PyObject* message) {
  return read_message(NodeClasses(), message, 0);
}

}  // namespace pavix::bindings::messages
