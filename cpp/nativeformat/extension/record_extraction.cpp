#include "record_extraction.hpp"

#include <nanobind/nanobind.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "pavix/common/errors.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/text.hpp"
#include "pavix/text/display_quoted.hpp"

namespace pavix::nativeformat {
namespace {

using py::Ref;

// Attribute names, interned once per process so every lookup hashes nothing.
enum class Name : std::uint8_t {
  source,
  target,
  targets,
  plural,
  tags,
  meta,
  status,
  comments,
  previous_context,
  next_context,
  extensions,
  text,
  tag_map,
  parts,
  source_tag_map,
  target_tag_map,
  source_parts,
  target_parts,
  id,
  type,
  attributes,
  attribute_data,
  position,
  order,
  pair_id,
  original_name,
  original_text,
  value,
  ref,
  variant,
  count,
  category,
  usage_count,
  last_used,
  first_used,
  created,
  updated,
  max_length,
  min_length,
  context,
  timestamp,
  origin,
  context_key,
  system,
  project,
  creator_id,
  unit_id,
  kCount
};

constexpr std::array<const char*, static_cast<std::size_t>(Name::kCount)> kNames = {
    "source",
    "target",
    "targets",
    "plural",
    "tags",
    "meta",
    "status",
    "comments",
    "previous_context",
    "next_context",
    "extensions",
    "text",
    "tag_map",
    "parts",
    "source_tag_map",
    "target_tag_map",
    "source_parts",
    "target_parts",
    "id",
    "type",
    "attributes",
    "attribute_data",
    "position",
    "order",
    "pair_id",
    "original_name",
    "original_text",
    "value",
    "ref",
    "variant",
    "count",
    "category",
    "usage_count",
    "last_used",
    "first_used",
    "created",
    "updated",
    "max_length",
    "min_length",
    "context",
    "timestamp",
    "origin",
    "context_key",
    "system",
    "project",
    "creator_id",
    "unit_id"};

PyObject* interned(Name name) {
  static const auto table = [] {
    std::array<PyObject*, kNames.size()> out{};
    for (std::size_t i = 0; i < kNames.size(); ++i) {
      out[i] = PyUnicode_InternFromString(kNames[i]);
      if (!out[i]) throw nanobind::python_error();
    }
    return out;
  }();
  return table[static_cast<std::size_t>(name)];
}

Ref attribute(PyObject* object, Name name) {
  PyObject* value = PyObject_GetAttr(object, interned(name));
  if (!value) throw nanobind::python_error();
  return Ref(value);
}

// The attribute, or null when it is missing; any other failure of the lookup propagates.
Ref attribute_if_present(PyObject* object, Name name) {
  PyObject* value = nullptr;
#if PY_VERSION_HEX >= 0x030D0000
  if (PyObject_GetOptionalAttr(object, interned(name), &value) < 0) {
#else
  if (_PyObject_LookupAttr(object, interned(name), &value) < 0) {
#endif
    throw nanobind::python_error();
  }
  return Ref(value);
}

std::string text_of(PyObject* value) {
  return std::string(py::utf8_view(value));
}

std::optional<std::string> optional_text_of(PyObject* value) {
  if (value == Py_None) return std::nullopt;
  return text_of(value);
}

std::int64_t integer_of(PyObject* value) {
  long long result = 0;
  if (PyLong_CheckExact(value)) {
    result = PyLong_AsLongLong(value);
  } else {
    Ref index(PyNumber_Index(value));
    if (!index) throw nanobind::python_error();
    result = PyLong_AsLongLong(index.get());
  }
  if (result == -1 && PyErr_Occurred()) throw nanobind::python_error();
  return result;
}

std::optional<std::int64_t> optional_integer_of(PyObject* value) {
  if (value == Py_None) return std::nullopt;
  return integer_of(value);
}

std::string text_attribute(PyObject* object, Name name) {
  return text_of(attribute(object, name).get());
}

std::optional<std::string> optional_text_attribute(PyObject* object, Name name) {
  return optional_text_of(attribute(object, name).get());
}

std::optional<std::int64_t> optional_integer_attribute(PyObject* object, Name name) {
  return optional_integer_of(attribute(object, name).get());
}

StringPairs extensions_attribute(PyObject* object) {
  return extract_extensions(attribute(object, Name::extensions).get(), "extensions");
}

void require_dict(PyObject* value, const char* label) {
  if (!PyDict_Check(value)) throw ValueError(std::string(label) + " must be a dict");
}

[[noreturn]] void fail_unknown_name(const char* vocabulary, std::string_view text) {
  throw ValueError(std::string("invalid ") + vocabulary + ": " + text::display_quoted(text));
}

// Walks a dict whose values are read through attribute lookups, which may run code that
// changes the dict: key and value are held while `read` runs, and a change of size stops the
// walk as iterating the dict would.
template <class Read>
void walk_dict(PyObject* dict, Read read) {
  const Py_ssize_t size = PyDict_Size(dict);
  Py_ssize_t position = 0;
  PyObject* key = nullptr;
  PyObject* value = nullptr;
  while (PyDict_Next(dict, &position, &key, &value)) {
    Ref held_key = Ref::borrow(key);
    Ref held_value = Ref::borrow(value);
    read(held_key.get(), held_value.get());
    if (PyDict_Size(dict) != size) throw RuntimeError("dictionary changed size during iteration");
  }
}

// Calls `read` for every item of an iterable, in order.
template <class Read>
void walk_iterable(PyObject* iterable, Read read) {
  Ref iterator(PyObject_GetIter(iterable));
  if (!iterator) throw nanobind::python_error();
  while (Ref item{PyIter_Next(iterator.get())}) read(item.get());
  if (PyErr_Occurred()) throw nanobind::python_error();
}

OriginRecord extract_origin(PyObject* origin) {
  OriginRecord record;
  record.system = optional_text_attribute(origin, Name::system);
  record.project = optional_text_attribute(origin, Name::project);
  record.creator_id = optional_text_attribute(origin, Name::creator_id);
  record.extensions = extensions_attribute(origin);
  return record;
}

CommentRecord extract_comment(PyObject* comment) {
  CommentRecord record;
  record.context = text_attribute(comment, Name::context);
  record.timestamp = optional_text_attribute(comment, Name::timestamp);
  Ref origin = attribute(comment, Name::origin);
  if (origin.get() != Py_None) record.origin = extract_origin(origin.get());
  record.context_key = optional_text_attribute(comment, Name::context_key);
  record.extensions = extensions_attribute(comment);
  return record;
}

TagMapEntry extract_tag_map_entry(PyObject* tie) {
  TagMapEntry entry;
  entry.id = text_attribute(tie, Name::id);
  Ref type = attribute(tie, Name::type);
  const std::string_view type_name = py::utf8_view(type.get());
  entry.kind = parse_tag_kind(type_name);
  if (entry.kind == kInvalidTagKind) fail_unknown_name("tie type", type_name);
  entry.attributes = extract_extensions(attribute(tie, Name::attributes).get(), "attributes");
  entry.attribute_data = text_attribute(tie, Name::attribute_data);
  entry.position = integer_of(attribute(tie, Name::position).get());
  entry.order = integer_of(attribute(tie, Name::order).get());
  entry.pair_id = optional_text_attribute(tie, Name::pair_id);
  entry.original_name = optional_text_attribute(tie, Name::original_name);
  entry.original_text = optional_text_attribute(tie, Name::original_text);
  return entry;
}

TargetRecord extract_target_entry(PyObject* locale, PyObject* target) {
  TargetRecord record;
  record.locale = text_of(locale);
  record.text = optional_text_attribute(target, Name::text);
  record.status = extract_status(attribute(target, Name::status).get());
  Ref tags = attribute(target, Name::tags);
  if (tags.get() != Py_None) {
    TargetTagsRecord tags_record;
    tags_record.tag_map = extract_tag_map(attribute(tags.get(), Name::tag_map).get(), "tag_map");
    tags_record.parts = extract_segment_parts(attribute(tags.get(), Name::parts).get());
    record.tags = std::move(tags_record);
  }
  Ref plural = attribute(target, Name::plural);
  if (plural.get() != Py_None) record.plural = extract_plural(plural.get());
  record.meta = extract_meta(attribute(target, Name::meta).get());
  record.comments = extract_comment_list(attribute(target, Name::comments).get());
  record.extensions = extensions_attribute(target);
  return record;
}

}  // namespace

StringPairs extract_extensions(PyObject* extensions, const char* label) {
  require_dict(extensions, label);
  StringPairs pairs;
  pairs.reserve(static_cast<std::size_t>(PyDict_Size(extensions)));
  // Reading a str runs no interpreter code, so the borrowed items stay valid.
  Py_ssize_t position = 0;
  PyObject* key = nullptr;
  PyObject* value = nullptr;
  while (PyDict_Next(extensions, &position, &key, &value)) {
    std::string key_text = text_of(key);
    pairs.emplace_back(std::move(key_text), text_of(value));
  }
  return pairs;
}

std::optional<NativeStatus> extract_status(PyObject* status) {
  const std::string_view name = py::utf8_view(status);
  const std::uint8_t parsed = parse_translation_status(name);
  if (parsed == kUnknownStatus) return std::nullopt;
  if (parsed == kInvalidStatus) fail_unknown_name("translation status", name);
  return static_cast<NativeStatus>(parsed);
}

PluralRecord extract_plural(PyObject* plural) {
  PluralRecord record;
  Ref category = attribute(plural, Name::category);
  if (category.get() != Py_None) {
    const std::string_view name = py::utf8_view(category.get());
    const std::uint8_t parsed = parse_plural_category(name);
    if (parsed == kInvalidPluralCategory) fail_unknown_name("plural category", name);
    record.category = static_cast<NativePluralCategory>(parsed);
  }
  record.variant = text_attribute(plural, Name::variant);
  record.count = optional_integer_attribute(plural, Name::count);
  record.extensions = extensions_attribute(plural);
  return record;
}

MetaRecord extract_meta(PyObject* meta) {
  MetaRecord record;
  record.usage_count = optional_integer_attribute(meta, Name::usage_count);
  record.last_used = optional_text_attribute(meta, Name::last_used);
  record.first_used = optional_text_attribute(meta, Name::first_used);
  record.created = optional_text_attribute(meta, Name::created);
  record.updated = optional_text_attribute(meta, Name::updated);
  record.max_length = optional_integer_attribute(meta, Name::max_length);
  record.min_length = optional_integer_attribute(meta, Name::min_length);
  record.extensions = extensions_attribute(meta);
  return record;
}

CommentRecords extract_comment_list(PyObject* comments) {
  CommentRecords records;
  walk_iterable(comments, [&](PyObject* item) { records.push_back(extract_comment(item)); });
  return records;
}

AdjacentContextRecord extract_adjacent_context(PyObject* context) {
  AdjacentContextRecord record;
  record.unit_id = optional_text_attribute(context, Name::unit_id);
  record.source = optional_text_attribute(context, Name::source);
  record.target = optional_text_attribute(context, Name::target);
  record.extensions = extensions_attribute(context);
  return record;
}

TagMap extract_tag_map(PyObject* tag_map, const char* label) {
  require_dict(tag_map, label);
  TagMap entries;
  entries.reserve(static_cast<std::size_t>(PyDict_Size(tag_map)));
  walk_dict(tag_map, [&](PyObject* key, PyObject* tie) {
    std::string key_text = text_of(key);
    entries.emplace_back(std::move(key_text), extract_tag_map_entry(tie));
  });
  return entries;
}

SegmentParts extract_segment_parts(PyObject* parts) {
  SegmentParts records;
  walk_iterable(parts, [&](PyObject* item) {
    if (Ref value = attribute_if_present(item, Name::value)) {
      records.push_back(SegmentPart::text(text_of(value.get())));
    } else if (Ref ref = attribute_if_present(item, Name::ref)) {
      records.push_back(SegmentPart::reference(text_of(ref.get())));
    } else {
      throw ValueError("segment part must be a TextPart or CodePart");
    }
  });
  return records;
}

TagsRecord extract_tags_object(PyObject* tags) {
  TagsRecord record;
  record.source_tag_map =
      extract_tag_map(attribute(tags, Name::source_tag_map).get(), "source_tag_map");
  record.target_tag_map =
      extract_tag_map(attribute(tags, Name::target_tag_map).get(), "target_tag_map");
  record.source_parts = extract_segment_parts(attribute(tags, Name::source_parts).get());
  record.target_parts = extract_segment_parts(attribute(tags, Name::target_parts).get());
  return record;
}

UnitRecord extract_data_record(PyObject* data) {
  UnitRecord record;
  record.source = text_attribute(data, Name::source);
  record.target = optional_text_attribute(data, Name::target);
  Ref targets = attribute(data, Name::targets);
  require_dict(targets.get(), "targets");
  record.targets.reserve(static_cast<std::size_t>(PyDict_Size(targets.get())));
  walk_dict(targets.get(), [&](PyObject* locale, PyObject* target) {
    record.targets.push_back(extract_target_entry(locale, target));
  });
  Ref plural = attribute(data, Name::plural);
  if (plural.get() != Py_None) record.plural = extract_plural(plural.get());
  Ref tags = attribute(data, Name::tags);
  if (tags.get() != Py_None) record.tags = extract_tags_object(tags.get());
  record.meta = extract_meta(attribute(data, Name::meta).get());
  record.status = extract_status(attribute(data, Name::status).get());
  record.comments = extract_comment_list(attribute(data, Name::comments).get());
  Ref previous = attribute(data, Name::previous_context);
  if (previous.get() != Py_None) record.previous_context = extract_adjacent_context(previous.get());
  Ref next = attribute(data, Name::next_context);
  if (next.get() != Py_None) record.next_context = extract_adjacent_context(next.get());
  record.extensions = extensions_attribute(data);
  return record;
}

std::vector<std::string> extract_string_list(PyObject* texts) {
  if (PyUnicode_Check(texts) || !PySequence_Check(texts)) {
    py::raise_expected("sequence of str", texts);
    throw nanobind::python_error();
  }
  Ref sequence(PySequence_Fast(texts, "sequence of str expected"));
  if (!sequence) throw nanobind::python_error();
  const Py_ssize_t size = PySequence_Fast_GET_SIZE(sequence.get());
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(size));
  for (Py_ssize_t i = 0; i < size; ++i) {
    out.push_back(text_of(PySequence_Fast_GET_ITEM(sequence.get(), i)));
  }
  return out;
}

}  // namespace pavix::nativeformat
