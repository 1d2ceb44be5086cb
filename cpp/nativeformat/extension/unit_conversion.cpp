/*
 * Turns a Python unit object into plain C++ strings, integers and tag maps, and builds a new
 * Python unit from them after the engine has worked on them. read_unit splits the input in two:
 * text and tags go into the record, while fields such as status and meta stay as Python references
 * beside it. build_unit joins the halves again, matching each target with its kept fields by
 * index, so the two target lists must stay the same length and order in between. The small readers
 * and builders below serve those two entry points and turn a failed interpreter call into a C++
 * exception.
 */
#include "unit_conversion.hpp"

#include <nanobind/nanobind.h>

#include <string>

#include "placeholder/error.hpp"
#include "pavix/py/type_check.hpp"

namespace nb = nanobind;

namespace pavix::nativeformat {
namespace {

using py::Ref;

// Lets a call that returns null on failure be nested inside another expression. The interpreter's
// exception must already be set when null arrives, because python_error picks up the pending one.
PyObject* check(PyObject* object) {
  if (!object) throw nb::python_error();
  return object;
}

// Callers often pass the result's raw pointer straight on, as in text_of(attribute(...).get()).
// The temporary Ref lives until the end of that full expression, and the readers return copies, so
// nothing points into a released object.
Ref attribute(PyObject* object, const char* name) {
  return Ref(check(PyObject_GetAttrString(object, name)));
}

// Accepts str and its subclasses. The explicit size keeps embedded NUL characters, and a lone
// surrogate fails the encoding with UnicodeEncodeError. The UTF-8 buffer belongs to the str
// object, hence the copy.
std::string text_of(PyObject* value) {
  if (!PyUnicode_Check(value)) {
    py::raise_expected("str", value);
    throw nb::python_error();
  }
  Py_ssize_t size = 0;
  const char* utf8 = PyUnicode_AsUTF8AndSize(value, &size);
  if (!utf8) throw nb::python_error();
  return std::string(utf8, static_cast<size_t>(size));
}

std::optional<std::string> optional_text_of(PyObject* value) {
  if (value == Py_None) return std::nullopt;
  return text_of(value);
}

// PyNumber_Index takes an int or an object with __index__ and refuses a float, so 1.5 raises
// instead of being cut to 1.
std::int64_t integer_of(PyObject* value) {
  Ref index(check(PyNumber_Index(value)));
  long long result = PyLong_AsLongLong(index.get());
  // -1 is both a legal value and the error result, so only a pending exception tells them apart: a
  // stored -1 is returned, while 2**63 raises OverflowError.
  if (result == -1 && PyErr_Occurred()) throw nb::python_error();
  return result;
}

// Dict subclasses pass too. The loops that follow use PyDict_Next, which walks the underlying
// storage and ignores an overridden items().
void require_dict(PyObject* value, const char* label) {
  if (!PyDict_Check(value)) {
    PyErr_Format(PyExc_ValueError, "%s must be a dict", label);
    throw nb::python_error();
  }
}

StringPairs read_pairs(PyObject* value, const char* label) {
  require_dict(value, label);
  StringPairs pairs;
  pairs.reserve(static_cast<size_t>(PyDict_Size(value)));
  Py_ssize_t position = 0;
  PyObject* key = nullptr;
  PyObject* item = nullptr;
  // Key and item are borrowed, which is enough here because text_of runs no Python code on a str
  // that could change the dict. Pairs keep the dict's insertion order.
  while (PyDict_Next(value, &position, &key, &item)) {
    pairs.emplace_back(text_of(key), text_of(item));
  }
  return pairs;
}

TagMapEntry read_entry(PyObject* object) {
  TagMapEntry entry;
  entry.id = text_of(attribute(object, "id").get());
  std::string type = text_of(attribute(object, "type").get());
  entry.kind = parse_tag_kind(type);
  // An unknown type stops here, before the remaining fields are read, so a record that reaches the
  // engine from here has a valid kind.
  if (entry.kind == kInvalidTagKind) {
    std::string message = "invalid tie type: " + placeholder::quote_display(type);
    PyErr_SetString(PyExc_ValueError, message.c_str());
    throw nb::python_error();
  }
  entry.attributes = read_pairs(attribute(object, "attributes").get(), "attributes");
  entry.attribute_data = text_of(attribute(object, "attribute_data").get());
  entry.position = integer_of(attribute(object, "position").get());
  entry.order = integer_of(attribute(object, "order").get());
  entry.pair_id = optional_text_of(attribute(object, "pair_id").get());
  entry.original_name = optional_text_of(attribute(object, "original_name").get());
  entry.original_text = optional_text_of(attribute(object, "original_text").get());
  return entry;
}

TagMap read_tag_map(PyObject* value, const char* label) {
  require_dict(value, label);
  TagMap tag_map;
  tag_map.reserve(static_cast<size_t>(PyDict_Size(value)));
  Py_ssize_t position = 0;
  PyObject* key = nullptr;
  PyObject* item = nullptr;
  while (PyDict_Next(value, &position, &key, &item)) {
    Ref held_item = Ref::borrow(item);  // reading attributes may run code that edits the dict
    // The key is borrowed as well, so its text is copied before read_entry can run Python code.
    // Written inline in emplace_back, the two calls would have no fixed order.
    std::string key_text = text_of(key);
    tag_map.emplace_back(std::move(key_text), read_entry(held_item.get()));
  }
  return tag_map;
}

// An attribute that is missing reads as absent; any other failure of the lookup propagates.
Ref optional_attribute(PyObject* object, const char* name) {
  PyObject* value = PyObject_GetAttrString(object, name);
  if (!value) {
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw nb::python_error();
    PyErr_Clear();
  }
  // The Ref is empty when the attribute is missing. An attribute that exists but holds None gives
  // a non-empty Ref.
  return Ref(value);
}

SegmentParts read_parts(PyObject* value) {
  Ref iterator(check(PyObject_GetIter(value)));
  SegmentParts parts;
  while (Ref item{PyIter_Next(iterator.get())}) {
    // "value" is tried first, so an object with both attributes reads as text. A "value" of None
    // counts as present and fails in text_of rather than falling through to "ref".
    if (Ref text = optional_attribute(item.get(), "value")) {
      parts.push_back(SegmentPart::text(text_of(text.get())));
    } else if (Ref ref = optional_attribute(item.get(), "ref")) {
      parts.push_back(SegmentPart::reference(text_of(ref.get())));
    } else {
      PyErr_SetString(PyExc_ValueError, "segment part must be a TextPart or CodePart");
      throw nb::python_error();
    }
  }
  // PyIter_Next returns null both at the end and on failure, so the loop ends the same way for
  // both and the pending exception decides.
  if (PyErr_Occurred()) throw nb::python_error();
  return parts;
}

TagsRecord read_tags(PyObject* tags) {
  TagsRecord record;
  record.source_tag_map = read_tag_map(attribute(tags, "source_tag_map").get(), "source_tag_map");
  record.target_tag_map = read_tag_map(attribute(tags, "target_tag_map").get(), "target_tag_map");
  record.source_parts = read_parts(attribute(tags, "source_parts").get());
  record.target_parts = read_parts(attribute(tags, "target_parts").get());
  return record;
}

// The copy is shallow, so the elements stay shared with the caller. Only exact dicts and lists are
// copied; None, subclasses and other objects come back as the same reference.
Ref copy_container(Ref value) {
  if (PyDict_CheckExact(value.get())) return Ref(check(PyDict_Copy(value.get())));
  if (PyList_CheckExact(value.get())) return Ref(check(PySequence_List(value.get())));
  return value;
}

// Adds a reference for an argument array while the Ref keeps its own. An empty Ref yields null.
PyObject* new_ref(const Ref& value) {
  Py_XINCREF(value.get());
  return value.get();
}

// An absent value becomes None and an empty string stays "", so the two remain distinct on the way
// back. The result is a new reference, or null with an exception set.
PyObject* optional_str(const std::optional<std::string>& value) {
  if (!value) Py_RETURN_NONE;
  return PyUnicode_FromStringAndSize(value->data(), static_cast<Py_ssize_t>(value->size()));
}

PyObject* str(const std::string& value) {
  return PyUnicode_FromStringAndSize(value.data(), static_cast<Py_ssize_t>(value.size()));
}

// Builders that may throw run first into owning references, so a failure leaks nothing.
PyObject* build_target_tags(const DataModel& model, const std::optional<TargetTagsRecord>& tags) {
  if (!tags) Py_RETURN_NONE;
  Ref tag_map(build_tag_map(model, tags->tag_map));
  Ref parts(build_parts(model, tags->parts));
  PyObject* args[] = {tag_map.release(), parts.release()};
  return call_by_keyword(model.target_tags, model.target_tags_fields, args, 2);
}

PyObject* build_tags(const DataModel& model, const std::optional<TagsRecord>& tags) {
  if (!tags) Py_RETURN_NONE;
  Ref source_tag_map(build_tag_map(model, tags->source_tag_map));
  Ref target_tag_map(build_tag_map(model, tags->target_tag_map));
  Ref source_parts(build_parts(model, tags->source_parts));
  Ref target_parts(build_parts(model, tags->target_parts));
  // The order of these arguments has to agree with model.tags_fields, and the count passed below
  // with the length of the array.
  PyObject* args[] = {source_tag_map.release(), target_tag_map.release(), source_parts.release(),
                      target_parts.release()};
  return call_by_keyword(model.tags, model.tags_fields, args, 4);
}

}  // namespace

ReadUnit read_unit(PyObject* data) {
  ReadUnit unit;
  UnitRecord& record = unit.record;
  record.source = text_of(attribute(data, "source").get());
  record.target = optional_text_of(attribute(data, "target").get());
  Ref targets = attribute(data, "targets");
  require_dict(targets.get(), "targets");
  Py_ssize_t position = 0;
  PyObject* locale = nullptr;
  PyObject* value = nullptr;
  while (PyDict_Next(targets.get(), &position, &locale, &value)) {
    Ref target = Ref::borrow(value);
    TargetRecord target_record;
    // The locale is a borrowed key, so it is copied before the attribute reads below can run
    // Python code.
    target_record.locale = text_of(locale);
    target_record.text = optional_text_of(attribute(target.get(), "text").get());
    TargetCarryOver carry;
    carry.status = attribute(target.get(), "status");
    Ref tags = attribute(target.get(), "tags");
    if (tags.get() != Py_None) {
      TargetTagsRecord tags_record;
      tags_record.tag_map = read_tag_map(attribute(tags.get(), "tag_map").get(), "tag_map");
      tags_record.parts = read_parts(attribute(tags.get(), "parts").get());
      target_record.tags = std::move(tags_record);
    }
    carry.plural = attribute(target.get(), "plural");
    carry.meta = attribute(target.get(), "meta");
    carry.comments = copy_container(attribute(target.get(), "comments"));
    carry.extensions = copy_container(attribute(target.get(), "extensions"));
    // These two pushes belong together: build_unit takes the status, meta and other kept fields
    // for record.targets[i] from unit.targets[i]. With "de" and "fr" read in that order, index 1
    // means "fr" in both lists.
    record.targets.push_back(std::move(target_record));
    unit.targets.push_back(std::move(carry));
  }
  unit.plural = attribute(data, "plural");
  Ref tags = attribute(data, "tags");
  // When tags is None, record.tags stays empty, and build_tags turns that back into None.
  if (tags.get() != Py_None) record.tags = read_tags(tags.get());
  unit.meta = attribute(data, "meta");
  unit.status = attribute(data, "status");
  unit.comments = copy_container(attribute(data, "comments"));
  unit.previous_context = attribute(data, "previous_context");
  unit.next_context = attribute(data, "next_context");
  unit.extensions = copy_container(attribute(data, "extensions"));
  return unit;
}

PyObject* build_tag_map(const DataModel& model, const TagMap& tag_map) {
  Ref out(check(PyDict_New()));
  for (const auto& [key, entry] : tag_map) {
    Ref attributes(check(PyDict_New()));
    for (const auto& [name, value] : entry.attributes) {
      Ref name_object(check(str(name)));
      Ref value_object(check(str(value)));
      if (PyDict_SetItem(attributes.get(), name_object.get(), value_object.get()) < 0) {
        throw nb::python_error();
      }
    }
    // The member is used as a borrowed reference, while the array gives its references away, so
    // one is added before the call.
    PyObject* kind = check(tie_type_member(model, entry.kind));
    Py_INCREF(kind);
    PyObject* args[] = {str(entry.id),
                        kind,
                        attributes.release(),
                        str(entry.attribute_data),
                        PyLong_FromLongLong(entry.position),
                        PyLong_FromLongLong(entry.order),
                        optional_str(entry.pair_id),
                        optional_str(entry.original_name),
                        optional_str(entry.original_text)};
    Ref tie(check(call_by_keyword(model.tie_data, model.tie_data_fields, args, 9)));
    Ref key_object(check(str(key)));
    // The dict takes its own references to key and value. If a key occurs twice in the tag map,
    // the later entry replaces the earlier one and keeps its position.
    if (PyDict_SetItem(out.get(), key_object.get(), tie.get()) < 0) throw nb::python_error();
  }
  return out.release();
}

PyObject* build_parts(const DataModel& model, const SegmentParts& parts) {
  Ref out(check(PyList_New(static_cast<Py_ssize_t>(parts.size()))));
  for (size_t i = 0; i < parts.size(); ++i) {
    PyObject* args[] = {str(parts[i].value)};
    PyObject* part = parts[i].code
                         ? call_by_keyword(model.code_part, model.code_part_fields, args, 1)
                         : call_by_keyword(model.text_part, model.text_part_fields, args, 1);
    // The list takes over the reference to the part. If check throws midway, the unfilled slots
    // are still null, which list destruction tolerates.
    PyList_SET_ITEM(out.get(), static_cast<Py_ssize_t>(i), check(part));
  }
  return out.release();
}

// The unit is only read, despite the rvalue parameter: kept fields gain a reference instead of
// being moved out. The caller owns the returned object.
PyObject* build_unit(const DataModel& model, ReadUnit&& unit) {
  UnitRecord& record = unit.record;
  Ref targets(check(PyDict_New()));
  for (size_t i = 0; i < record.targets.size(); ++i) {
    const TargetRecord& target = record.targets[i];
    const TargetCarryOver& carry = unit.targets[i];
    Ref tags(check(build_target_tags(model, target.tags)));
    PyObject* args[] = {optional_str(target.text), new_ref(carry.status), tags.release(),
                        new_ref(carry.plural),     new_ref(carry.meta),   new_ref(carry.comments),
                        new_ref(carry.extensions)};
    Ref built(check(call_by_keyword(model.target_data, model.target_data_fields, args, 7)));
    Ref locale(check(str(target.locale)));
    // Targets are keyed by locale in record order, so a locale occurring twice would leave only
    // its last target.
    if (PyDict_SetItem(targets.get(), locale.get(), built.get()) < 0) throw nb::python_error();
  }
  Ref tags(check(build_tags(model, record.tags)));
  PyObject* args[] = {str(record.source),
                      optional_str(record.target),
                      targets.release(),
                      new_ref(unit.plural),
                      tags.release(),
                      new_ref(unit.meta),
                      new_ref(unit.status),
                      new_ref(unit.comments),
                      new_ref(unit.previous_context),
                      new_ref(unit.next_context),
                      new_ref(unit.extensions)};
  return check(call_by_keyword(model.data, model.data_fields, args, 11));
}

}  // namespace pavix::nativeformat
