// The message parser and formatter as the module pavix.messages.message_format sees them:
// patterns and node records in, text out; argument values and the decimal context are
// taken from the interpreter.
#include <nanobind/nanobind.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "bindings/messages/interpreter_format_host.hpp"
#include "bindings/messages/message_nodes.hpp"
#include "messages/limits.hpp"
#include "messages/message_error.hpp"
#include "messages/message_formatter.hpp"
#include "messages/message_memo.hpp"
#include "messages/message_parser.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/code_points.hpp"
#include "pavix/py/integers.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/text.hpp"

namespace nb = nanobind;
using namespace pavix::bindings::messages;
using pavix::py::Ref;

namespace {

// Limits beyond 64 bits behave as the nearest 64-bit limit: no pattern gets that long.
int64_t clamped_int(nb::handle value) {
  if (!PyLong_Check(value.ptr())) pavix::py::throw_expected("int", value.ptr());
  return pavix::py::saturated_int64(value.ptr());
}

// The parsed messages of the patterns formatted most recently, found by the identity of the
// pattern object: a program formats the same few pattern constants over and over, and this
// spares converting and hashing their text. Each slot holds its pattern strongly, so an
// address cannot be reused by another text while its slot remembers it. Used with the GIL.
class RecentPatterns {
 public:
  std::shared_ptr<const Message> find(PyObject* pattern) const {
    const Slot& slot = slots_[slot_of(pattern)];
    return slot.pattern.get() == pattern ? slot.message : nullptr;
  }
  void remember(PyObject* pattern, std::shared_ptr<const Message> message) {
    Slot& slot = slots_[slot_of(pattern)];
    slot.pattern = Ref::borrow(pattern);
    slot.message = std::move(message);
  }

 private:
  static constexpr size_t kSlots = 64;
  struct Slot {
    Ref pattern;
    std::shared_ptr<const Message> message;
  };
  static size_t slot_of(PyObject* pattern) {
    return (reinterpret_cast<uintptr_t>(pattern) >> 4) % kSlots;
  }
  std::array<Slot, kSlots> slots_;
};

RecentPatterns& recent_patterns() {
  static auto* recent = new RecentPatterns();  // lives as long as the process
  return *recent;
}

std::shared_ptr<const Message> pattern_message(PyObject* pattern) {
  const bool exact =
      PyUnicode_CheckExact(pattern) &&
      static_cast<size_t>(PyUnicode_GET_LENGTH(pattern)) <= kMaxMemoisedPatternLength;
  if (exact)
    if (auto message = recent_patterns().find(pattern)) return message;
  check_pattern_length(static_cast<size_t>(PyUnicode_GET_LENGTH(pattern)),
                       kDefaultMaxPatternLength);
  std::u32string text = pavix::py::code_points(pattern);
  auto message = pavix::py::run_released([&] { return parse_default_message(text); });
  if (exact) recent_patterns().remember(pattern, message);
  return message;
}

nb::object format(nb::handle message, nb::handle arguments, nb::handle locale) {
  std::string_view locale_text = pavix::py::utf8_view(locale);
  InterpreterHost host(arguments.ptr());
  if (PyUnicode_Check(message.ptr())) {
    const std::shared_ptr<const Message> tree = pattern_message(message.ptr());
    return pavix::py::str_of_code_points(format_message(*tree, host, locale_text));
  }
  if (!PyTuple_Check(message.ptr())) pavix::py::throw_expected("str or tuple", message.ptr());
  return pavix::py::str_of_code_points(
      format_message(from_records(message.ptr()), host, locale_text));
}

char32_t one_character(nb::handle text) {
  const std::u32string value = pavix::py::code_points(text);
  if (value.size() != 1) pavix::throw_error(pavix::ErrorCode::one_character_expected);
  return value[0];
}

// A parser as the interpreter holds it. `parse` runs without the GIL, so while it runs every
// other call on the same parser (from another thread) is refused rather than racing it.
struct ParserHandle {
  MessageParser parser;
  bool busy = false;

  MessageParser& use() {
    if (busy) pavix::throw_error(pavix::ErrorCode::message_parser_in_use);
    return parser;
  }
};

void new_parser(ParserHandle* self, nb::handle pattern, nb::handle maximum_nesting,
                nb::handle maximum_length) {
  const int64_t nesting = clamped_int(maximum_nesting);
  const int64_t length = clamped_int(maximum_length);
  pavix::py::expect_str(pattern);
  // The length is checked before the text is copied: a huge pattern is refused at once.
  check_pattern_length(static_cast<size_t>(PyUnicode_GET_LENGTH(pattern.ptr())), length);
  new (self) ParserHandle{MessageParser(pavix::py::code_points(pattern), nesting, length)};
}

nb::object parse(ParserHandle& self) {
  MessageParser& parser = self.use();
  self.busy = true;
  Message message;
  try {
    message = pavix::py::run_released([&] { return parser.parse(); });
  } catch (...) {
    self.busy = false;
    throw;
  }
  self.busy = false;
  return to_records(std::move(message));
}

}  // namespace

PAVIX_BINDINGS(message_format) {
  nb::module_ sub =
      pavix::bind::submodule(m, "message_format", "Message pattern parsing and formatting");
  sub.attr("MAX_MEMOISED_PATTERN_LENGTH") = kMaxMemoisedPatternLength;

  nb::class_<ParserHandle>(sub, "Parser")
      .def("__init__", &new_parser)
      .def("parse", &parse)
      .def_prop_ro(
          "_pattern",
          [](ParserHandle& self) { return pavix::py::str_of_code_points(self.use().pattern()); })
      .def_prop_ro("_position", [](ParserHandle& self) { return self.use().position(); })
      .def_prop_ro("_maximum_nesting",
                   [](ParserHandle& self) { return self.use().maximum_nesting(); })
      .def("_peek",
           [](ParserHandle& self) -> nb::object {
             const auto next = self.use().peek();
             if (!next) return nb::none();
             return pavix::py::str_of_code_points(std::u32string(1, *next));
           })
      .def("_skip_space", [](ParserHandle& self) { self.use().skip_space(); })
      .def("_read_until",
           [](ParserHandle& self, nb::iterable delimiters) {
             std::u32string set;
             for (nb::handle delimiter : delimiters) set.push_back(one_character(delimiter));
             return pavix::py::str_of_code_points(self.use().read_until(set));
           })
      .def("_read_until_space_or",
           [](ParserHandle& self, nb::handle delimiter) {
             const char32_t stop = one_character(delimiter);
             return pavix::py::str_of_code_points(self.use().read_until_space_or(stop));
           })
      .def("_expect",
           [](ParserHandle& self, nb::handle value) {
             const char32_t expected = one_character(value);
             self.use().expect(expected);
           })
      .def("_read_balanced_style",
           [](ParserHandle& self) {
             return pavix::py::str_of_code_points(self.use().read_balanced_style());
           })
      .def("_parse_apostrophe", [](ParserHandle& self, bool in_plural) {
        return pavix::py::str_of_code_points(self.use().parse_apostrophe(in_plural));
      });

  sub.def("format_message", &format, nb::arg("message").none(), nb::arg("arguments").none(),
          nb::arg("locale").none());
}
