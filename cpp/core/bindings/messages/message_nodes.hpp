// Message trees and the node records of pavix.messages.message_format, both ways.
#pragma once

#include <nanobind/nanobind.h>

#include "messages/message_tree.hpp"

namespace pavix::bindings::messages {

using namespace ::pavix::messages;

// A tuple of node records for `message`, which is consumed node by node as the records are
// made; throws nanobind::python_error on failure.
nanobind::object to_records(Message message);

// The tree of a tuple of node records. Every field is read once, through a strong reference,
// before any interpreter code (a str() of an offset) can run, so a hook that changes or
// frees the records cannot pull the tree from under the reader. A record with an unset field
// raises TypeError; an object that is no node becomes an InvalidNode, which formatting
// refuses with TypeError only when it reaches it.
Message from_records(PyObject* message);

}  // namespace pavix::bindings::messages
