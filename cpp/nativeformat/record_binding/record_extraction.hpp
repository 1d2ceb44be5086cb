// Native records from the data-model objects a caller hands over (a unit to write, export or
// run the placeholder engine over). Objects are read attribute by attribute, by name, in the
// declared field order, and never by class: subclasses and look-alike objects convert the
// same way. With several faults the first attribute in that order decides the exception.
//
// Value rules: a text is a `str` or str subclass (so string-enumeration members read as their
// value), anything else is the package's TypeError, a lone surrogate the interpreter's
// UnicodeEncodeError; an optional value takes None as absent; an integer is anything with
// __index__ that fits a signed 64-bit integer (TypeError / OverflowError otherwise); a dict
// is a dict or subclass, else ValueError "<label> must be a dict"; an iterable is anything
// the interpreter iterates. A missing attribute is the interpreter's AttributeError.
//
// Everything here runs with the interpreter lock held and throws (nanobind::python_error or
// the common error types); nothing read before a failure survives. The records returned
// refer to no interpreter object.
#pragma once

#include <Python.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pavix/py/pyref.hpp"
#include "unit/unit_record.hpp"

namespace pavix::nativeformat {

using namespace ::pavix::unit;

// source, target, targets (dict "targets" of locale to TargetData-like objects), plural,
// tags, meta (None fails on its first attribute), status, comments, previous_context,
// next_context, extensions.
UnitRecord extract_data_record(PyObject* data);

// The codes a unit read by the overload below left packed: views of the packed bytes of its
// Tags and of each entry of its targets (in the record's order), none where a field holds
// what it was read as; `holders` keep the objects that hold the bytes alive while the views
// are read (a caller may replace a unit's fields meanwhile). Cleared (with the interpreter
// lock held) and refilled for each unit, so that
// one set of lists serves unit after unit.
struct PackedCodes {
  std::optional<std::string_view> tags;
  std::vector<std::optional<std::string_view>> target_tags;
  std::vector<pavix::py::Ref> holders;

  void clear() {
    tags.reset();
    target_tags.clear();
    holders.clear();
  }
};

// The same, codes that are still packed left packed in `packed` (cleared first) instead of
// unpacked into the record, for a reader of the record that reads them in place.
UnitRecord extract_data_record(PyObject* data, PackedCodes& packed);

// The same reading only what a writer of texts reads: source, target, the targets' locales,
// texts and codes, and the unit's codes. The record's other fields stay empty, their values
// neither read nor checked.
UnitRecord extract_texts_record(PyObject* data, PackedCodes& packed);

// While one lives on this thread, the texts read by the functions here keep their lone
// surrogates (encoded as they stand, "surrogatepass") instead of failing: for a unit that
// goes through an engine and comes back as a unit, as the importers keep such texts.
// `met` tells whether any text held one, so the unit built afterwards decodes them again.
class KeepingSurrogates {
 public:
  KeepingSurrogates();
  ~KeepingSurrogates();
  KeepingSurrogates(const KeepingSurrogates&) = delete;
  KeepingSurrogates& operator=(const KeepingSurrogates&) = delete;

  bool met = false;

 private:
  KeepingSurrogates* outer_;
};

// The same for the unit `unit_id` of a document: a value of the wrong kind in its extensions
// is refused naming the unit as well as the key.
UnitRecord extract_unit_record(PyObject* data, std::string_view unit_id);

// source_tag_map, target_tag_map (dicts of key to TieData-like objects), source_parts,
// target_parts.
TagsRecord extract_tags_object(PyObject* tags);

// Dict `label` of key to TieData-like objects: id, type (a tag-kind name; any other text is
// ValueError "invalid tie type: " and the quoted text), attributes (dict "attributes"),
// attribute_data, position, order, pair_id, original_name, original_text.
TagMap extract_tag_map(PyObject* tag_map, const char* label);

// Items with an attribute `value` are text parts, else with `ref` code parts, else
// ValueError "segment part must be a TextPart or CodePart".
SegmentParts extract_segment_parts(PyObject* parts);

// category (a plural-category name or None; any other text is ValueError "invalid plural
// category: " and the quoted text), variant, count, extensions.
PluralRecord extract_plural(PyObject* plural);

MetaRecord extract_meta(PyObject* meta);

// A text: "unknown" is absent, the six status names their status, anything else ValueError
// "invalid translation status: " and the quoted text.
std::optional<NativeStatus> extract_status(PyObject* status);

// Comment-like objects: context, timestamp, origin (None or system, project, creator_id,
// extensions), context_key, extensions.
CommentRecords extract_comment_list(PyObject* comments);

AdjacentContextRecord extract_adjacent_context(PyObject* context);

// A text dict `label` ("extensions", "attributes") as pairs in iteration order.
StringPairs extract_extensions(PyObject* extensions, const char* label);

// A sequence of texts; a `str` itself and any non-sequence are refused with TypeError, so a
// single text is never read as its characters. Messages name it `argument`
// ("<argument>: sequence of str object expected; got int", "<argument>: str ...").
std::vector<std::string> extract_string_list(PyObject* texts, const std::string& argument);

}  // namespace pavix::nativeformat
