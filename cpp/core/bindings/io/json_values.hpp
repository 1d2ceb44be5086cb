// JSON text of interpreter values, written the way the interpreter's JSON encoder writes them
// without ASCII escaping (json.dumps(value, ensure_ascii=False, default=str)), either compact
// (the JSONL unit stream) or indented by two spaces per level (the JSON document dump).
//
// How a value reached the encoder decides how records and maps are treated:
// - `member`: a member value of a JSONL record: records become objects of their fields, a
//   top-level map gets the text forms of its keys, a top-level tuple stays a plain array;
// - `record`: inside a record converted deeply: records become objects, map keys must be
//   str, int, float, bool or None (anything else is a TypeError, as json.dumps says);
// - `plain`: JSON text as it is: a record is written as the string of its text form.
// Values of no JSON kind are written as the string of their text form. Every failure is
// thrown through the error route (a table row, or the interpreter's own by throw_pending).
#pragma once

#include <Python.h>

#include <string>

namespace pavix::io::binding {

enum class JsonStage { member, record, plain };

// `indent_level` < 0 writes compact text (separators "," and ":"); otherwise nested members
// start on new lines indented two spaces deeper than `indent_level` (separators "," and
// ": "), and empty arrays and objects stay "[]" and "{}".
void append_json_value(std::string& out, PyObject* value, JsonStage stage, int indent_level = -1);

// A text as a JSON string; a lone surrogate is kept as its three-byte sequence so that the
// UTF-8 text stream it goes to refuses it.
void append_json_text(std::string& out, PyObject* text);

}  // namespace pavix::io::binding
