// The fast road of the dump readers: records built straight from a parsed JSON tree
// (io/json_tree.hpp), without the decoder's dicts and lists. It covers dumps as the dump
// writer makes them; for anything else (a value of an unusual JSON type for its member, an
// absent required member, a text where a number belongs, an unknown enumeration value) it
// declines, and the caller reads the same text through the interpreter's decoder and the
// full rules of dump_records.hpp, which decide and report exactly.
#pragma once

#include <Python.h>

#include "io/json_tree.hpp"

namespace pavix::io::dump {

// A new reference; null without an exception set when the fast road declines; null with
// an exception set on a failure of the interpreter (memory, import).
PyObject* tree_base(const JsonTree& tree, const JsonNode& document);
PyObject* tree_data(const JsonTree& tree, const JsonNode& unit);

}  // namespace pavix::io::dump
