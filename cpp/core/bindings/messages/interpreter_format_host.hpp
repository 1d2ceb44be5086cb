// The interpreter's side of message formatting: argument values read from the caller's
// mapping, the thread's decimal context and its decimal arithmetic.
#pragma once

#include <nanobind/nanobind.h>

#include "messages/message_formatter.hpp"

namespace pavix::bindings::messages {

using namespace ::pavix::messages;

// Reads from `arguments` (any mapping; borrowed, the caller keeps it alive for the call).
// Every value read is held through a strong reference while interpreter code that could
// free it runs. Interpreter errors propagate as nanobind::python_error.
class InterpreterHost final : public FormatHost {
 public:
  explicit InterpreterHost(PyObject* arguments) : arguments_(arguments) {}

  void append_plain_value(const std::u32string& name, std::u32string& out) override;
  std::u32string select_key(const std::u32string& name) override;
  std::optional<DecimalNumber> choice_number(const std::u32string& name) override;
  DecimalContext decimal_context() override;
  void complete_decimal_context(DecimalContext& context) override;
  DecimalNumber subtract_fully(const DecimalNumber& a, const DecimalNumber& b) override;

 private:
  PyObject* arguments_;
  nanobind::object context_;  // the thread's decimal context, once asked for
};

}  // namespace pavix::bindings::messages
