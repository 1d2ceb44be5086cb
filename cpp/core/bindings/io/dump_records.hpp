// The unit rules of the JSON document dump: decoded JSON values (dict, list, str, int,
// float, bool, None as the interpreter's JSON decoder makes them) become the records of
// pavix.data.structure, built by keyword through the public classes. Shared by the
// whole-file reader and the streaming reader, so both read a dump the same way.
//
// Every function returns a new reference, or null with the interpreter's exception set:
// TypeError "Expected JSON object, got <type>" (or "JSON list", "int-compatible value"),
// KeyError for an absent required member, ValueError from the enumerations and the integer
// conversion.
#pragma once

#include <Python.h>

namespace pavix::io::dump {

PyObject* parse_base(PyObject* raw);              // checked document object -> BaseStructure
PyObject* parse_data(PyObject* raw);              // checked unit object -> Data
PyObject* parse_target_data(PyObject* raw);       // checked target object -> TargetData
PyObject* parse_tie_data(PyObject* raw);          // checked tag-entry object -> TieData
PyObject* parse_meta(PyObject* raw);              // checked meta object -> Meta
PyObject* parse_comment(PyObject* raw);           // checked comment object -> Comment
PyObject* parse_targets(PyObject* raw);           // any value -> dict of TargetData
PyObject* parse_tags(PyObject* raw);              // any value -> Tags or None
PyObject* parse_target_tags(PyObject* raw);       // any value -> TargetTags or None
PyObject* parse_plural(PyObject* raw);            // any value -> Plural or None
PyObject* parse_origin(PyObject* raw);            // any value -> Origin or None
PyObject* parse_adjacent_context(PyObject* raw);  // any value -> AdjacentContext or None
PyObject* parse_tag_map(PyObject* raw);           // any value -> dict of TieData
PyObject* parse_parts(PyObject* raw);             // any value -> list of TextPart/CodePart

// The value conversions.
PyObject* optional_str(PyObject* value);
PyObject* optional_int(PyObject* value);
PyObject* int_or_default(PyObject* value, PyObject* fallback);
PyObject* str_dict(PyObject* value);
PyObject* str_tuple(PyObject* value);
PyObject* as_object(PyObject* value);  // borrowed check: returns a new reference to value
PyObject* as_list(PyObject* value);

}  // namespace pavix::io::dump
