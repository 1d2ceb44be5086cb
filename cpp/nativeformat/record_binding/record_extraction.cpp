#include "record_binding/record_extraction.hpp"

#include <nanobind/nanobind.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/record.hpp"
#include "pavix/py/text.hpp"
#include "pavix/py/type_check.hpp"
#include "pavix/text/display_quoted.hpp"
#include "record_binding/deferred_extensions.hpp"
#include "record_binding/deferred_tags.hpp"

namespace pavix::nativeformat {
namespace {

using py::Ref;

// The attributes of one kind of object, in the declared field order of the data-model class
// of that name (the readers below read them in that order, the plural's category first).
// Names are interned once per process.
//
// Objects of the package's own record classes are read from their field storage (see
// record::NativeFields), which gives exactly what the attribute lookup would (the classes are
// final and check every value they store) without its cost, and without making the fresh
// empty containers the classes create on a field's first read. Any other object is read
// attribute by attribute.
class Shape {
 public:
  template <std::size_t N>
  Shape(const char* class_name, const std::array<const char*, N>& names)
      : names_(names.begin(), names.end()), native_(class_name, {names.begin(), names.end()}) {}

  std::size_t size() const { return names_.size(); }

  PyObject* interned(std::size_t index) const {
    if (interned_.empty()) {
      for (const char* name : names_) {
        PyObject* made = PyUnicode_InternFromString(name);
        if (!made) pavix::py::throw_pending();
        interned_.push_back(made);
      }
    }
    return interned_[index];
  }

  // Where the fields of `object` live when its class is the package's record class of this
  // shape; false for any other object.
  bool places(PyObject* object, record::NativeFields::Places& out) const {
    return native_.places(object, out);
  }

  // The same, leaving a value made on first read unmade (see FieldReader).
  bool places_keeping_deferred(PyObject* object, record::NativeFields::Places& out) const {
    return native_.places_keeping_deferred(object, out);
  }

 private:
  std::vector<const char*> names_;
  record::NativeFields native_;
  mutable std::vector<PyObject*> interned_;  // never released: names live for the process
};

// Shapes live for the process, like the classes they describe.
#define PAVIX_SHAPE(variable, class_name, ...)                                                 \
  const Shape& variable() {                                                                    \
    static const Shape* const made =                                                           \
        new Shape(class_name, std::array<const char*, std::size({__VA_ARGS__})>{__VA_ARGS__}); \
    return *made;                                                                              \
  }

PAVIX_SHAPE(data_shape, "Data", "source", "target", "targets", "plural", "tags", "meta", "status",
            "comments", "previous_context", "next_context", "extensions")
PAVIX_SHAPE(target_data_shape, "TargetData", "text", "status", "tags", "plural", "meta", "comments",
            "extensions")
PAVIX_SHAPE(tags_shape, "Tags", "source_tag_map", "target_tag_map", "source_parts", "target_parts")
PAVIX_SHAPE(target_tags_shape, "TargetTags", "tag_map", "parts")
PAVIX_SHAPE(tie_data_shape, "TieData", "id", "type", "attributes", "attribute_data", "position",
            "order", "pair_id", "original_name", "original_text")
PAVIX_SHAPE(plural_shape, "Plural", "variant", "count", "category", "extensions")
PAVIX_SHAPE(meta_shape, "Meta", "usage_count", "last_used", "first_used", "created", "updated",
            "max_length", "min_length", "extensions")
PAVIX_SHAPE(comment_shape, "Comment", "context", "timestamp", "origin", "context_key", "extensions")
PAVIX_SHAPE(origin_shape, "Origin", "system", "project", "creator_id", "extensions")
PAVIX_SHAPE(adjacent_context_shape, "AdjacentContext", "unit_id", "source", "target", "extensions")
// Read by attribute only (a part is either kind): the class name matches no record class.
PAVIX_SHAPE(part_shape, "", "value", "ref")

#undef PAVIX_SHAPE

// Reads the fields of one object of a shape, by position in the shape.
class FieldReader {
 public:
  FieldReader(PyObject* object, const Shape& shape)
      : object_(object), shape_(shape), native_(shape.places(object, places_)) {}

  // For a record whose inline codes may wait for their first read: get() of that field gives
  // the stand-in as it is, and made() the codes themselves.
  struct KeepingDeferred {};
  FieldReader(PyObject* object, const Shape& shape, KeepingDeferred)
      : object_(object), shape_(shape), native_(shape.places_keeping_deferred(object, places_)) {}

  // Whether a caller gave field `index` its value since the record was read; an object of
  // another class knows no such thing and counts as given.
  bool set_by_caller(std::size_t index) const { return !native_ || places_.set_by_caller(index); }

  // The value of field `index` made, by the attribute's getter.
  Ref made(std::size_t index) const { return lookup(index); }

  // The DeferredValue field `index` still holds (borrowed), or null.
  PyObject* deferred(std::size_t index) const {
    return native_ && places_.deferred(index) ? places_[index] : nullptr;
  }

  // The value of field `index`. Missing attributes raise the interpreter's AttributeError.
  Ref get(std::size_t index) const {
    if (native_) {
      if (PyObject* value = places_[index]) return Ref::borrow(value);
    }
    return lookup(index);
  }

  // The same, or null for a field whose class gives it a fresh empty default that has not
  // been made yet (which reads as empty).
  Ref get_or_fresh_default(std::size_t index) const {
    if (native_) return Ref::borrow(places_[index]);
    return lookup(index);
  }

 private:
  Ref lookup(std::size_t index) const {
    PyObject* value = PyObject_GetAttr(object_, shape_.interned(index));
    if (!value) pavix::py::throw_pending();
    return Ref(value);
  }

  PyObject* object_;
  const Shape& shape_;
  // Read at each use, not copied up front: reading one field (a look-alike object's
  // attributes further down) may run code that reassigns the record's other fields.
  record::NativeFields::Places places_;
  bool native_;
};

// The KeepingSurrogates scope of this thread, if any.
thread_local KeepingSurrogates* t_keeping = nullptr;

std::string text_of(PyObject* value) {
  if (t_keeping == nullptr) return std::string(py::utf8_view(value));
  if (!PyUnicode_Check(value)) return std::string(py::utf8_view(value));  // the TypeError
  nanobind::object encoded;
  const std::string_view utf8 = py::utf8_keeping_surrogates(value, encoded);
  if (encoded) t_keeping->met = true;
  return std::string(utf8);
}

std::optional<std::string> optional_text_of(PyObject* value) {
  if (value == Py_None) return std::nullopt;
  return text_of(value);
}

// Text field `index` of `fields`, or none for None: a text still packed is read where it lies,
// or made for this read alone where it must be decoded to be read (it may keep lone
// surrogates), so that reading a document leaves its texts packed.
std::optional<std::string> optional_text_field(const FieldReader& fields, std::size_t index) {
  PyObject* deferred = fields.deferred(index);
  if (!deferred) return optional_text_of(fields.get(index).get());
  if (const auto utf8 = record::deferred_utf8(deferred)) return std::string(*utf8);
  const Ref held = Ref::borrow(deferred);  // held while `make` runs
  const Ref made(record::make_deferred_value(deferred));
  if (!made) pavix::py::throw_pending();
  return optional_text_of(made.get());
}

std::string text_field(const FieldReader& fields, std::size_t index) {
  if (!fields.deferred(index)) return text_of(fields.get(index).get());
  // A str field's value is never None.
  return *optional_text_field(fields, index);
}

std::int64_t integer_of(PyObject* value) {
  long long result = 0;
  if (PyLong_CheckExact(value)) {
    result = PyLong_AsLongLong(value);
  } else {
    Ref index(PyNumber_Index(value));
    if (!index) pavix::py::throw_pending();
    result = PyLong_AsLongLong(index.get());
  }
  if (result == -1 && PyErr_Occurred()) pavix::py::throw_pending();
  return result;
}

std::optional<std::int64_t> optional_integer_of(PyObject* value) {
  if (value == Py_None) return std::nullopt;
  return integer_of(value);
}

void require_dict(PyObject* value, const char* label) {
  if (!PyDict_Check(value)) throw_error(ErrorCode::value_not_dict, label);
}

[[noreturn]] void fail_unknown_name(const char* vocabulary, std::string_view text) {
  throw_error(ErrorCode::name_invalid, vocabulary, text::display_quoted(text));
}

// The `extensions` dict of an object (fresh-default aware).
StringPairs extensions_field(const FieldReader& fields, std::size_t index) {
  Ref value = fields.get_or_fresh_default(index);
  return value ? extract_extensions(value.get(), "extensions") : StringPairs{};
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
    if (PyDict_Size(dict) != size) throw_error(ErrorCode::dictionary_changed_size);
  }
}

// Calls `read` for every item of an iterable, in order. An exact list is walked by index as
// its iterator walks it (the length is read again before each item, and each item is held
// while `read` runs): an iterator is an object the cycle collector counts, and making one
// per unit starts collections that walk every unit a reader has made and not handed out yet.
template <class Read>
void walk_iterable(PyObject* iterable, Read read) {
  if (PyList_CheckExact(iterable)) {
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(iterable); ++i) {
      Ref item = Ref::borrow(PyList_GET_ITEM(iterable, i));
      read(item.get());
    }
    return;
  }
  Ref iterator(PyObject_GetIter(iterable));
  if (!iterator) pavix::py::throw_pending();
  while (Ref item{PyIter_Next(iterator.get())}) read(item.get());
  if (PyErr_Occurred()) pavix::py::throw_pending();
}

// The attribute, or null when it is missing; any other failure of the lookup propagates.
Ref attribute_if_present(PyObject* object, PyObject* name) {
  PyObject* value = nullptr;
#if PY_VERSION_HEX >= 0x030D0000
  if (PyObject_GetOptionalAttr(object, name, &value) < 0) {
#else
  if (_PyObject_LookupAttr(object, name, &value) < 0) {
#endif
    pavix::py::throw_pending();
  }
  return Ref(value);
}

OriginRecord extract_origin(PyObject* origin) {
  const FieldReader fields(origin, origin_shape());
  OriginRecord record;
  record.system = optional_text_of(fields.get(0).get());
  record.project = optional_text_of(fields.get(1).get());
  record.creator_id = optional_text_of(fields.get(2).get());
  record.extensions = extensions_field(fields, 3);
  return record;
}

CommentRecord extract_comment(PyObject* comment) {
  const FieldReader fields(comment, comment_shape());
  CommentRecord record;
  record.context = text_of(fields.get(0).get());
  record.timestamp = optional_text_of(fields.get(1).get());
  Ref origin = fields.get(2);
  if (origin.get() != Py_None) record.origin = extract_origin(origin.get());
  record.context_key = optional_text_of(fields.get(3).get());
  record.extensions = extensions_field(fields, 4);
  return record;
}

TagMapEntry extract_tag_map_entry(PyObject* tie) {
  const FieldReader fields(tie, tie_data_shape());
  TagMapEntry entry;
  entry.id = text_of(fields.get(0).get());
  Ref type = fields.get(1);
  const std::string_view type_name = py::utf8_view(type.get());
  entry.kind = parse_tag_kind(type_name);
  if (entry.kind == kInvalidTagKind) fail_unknown_name("tie type", type_name);
  Ref attributes = fields.get_or_fresh_default(2);
  if (attributes) entry.attributes = extract_extensions(attributes.get(), "attributes");
  entry.attribute_data = text_of(fields.get(3).get());
  entry.position = integer_of(fields.get(4).get());
  entry.order = integer_of(fields.get(5).get());
  entry.pair_id = optional_text_of(fields.get(6).get());
  entry.original_name = optional_text_of(fields.get(7).get());
  entry.original_text = optional_text_of(fields.get(8).get());
  return entry;
}

void read_meta(PyObject* meta, MetaRecord& record);

// Fills `record` (empty) in place: a unit's records are large, and moving them costs more
// than reading a short text.
void meta_field(const FieldReader& fields, std::size_t index, MetaRecord& record) {
  Ref meta = fields.get_or_fresh_default(index);
  if (meta) read_meta(meta.get(), record);
}

CommentRecords comments_field(const FieldReader& fields, std::size_t index) {
  Ref comments = fields.get_or_fresh_default(index);
  return comments ? extract_comment_list(comments.get()) : CommentRecords{};
}

// The packed bytes of `tags` when `left` asks codes to stay packed and they are; the holder
// is kept in `left`.
template <class Bytes>
std::optional<std::string_view> left_packed(PackedCodes* left, Ref& tags, Bytes bytes) {
  if (!left || tags.get() == Py_None) return std::nullopt;
  const std::optional<std::string_view> packed = bytes(tags.get());
  if (packed) left->holders.push_back(tags);
  return packed;
}

// With `texts_only`, the entry's locale, text and codes alone (see extract_texts_record).
void read_target_entry(PyObject* locale, PyObject* target, TargetRecord& record, PackedCodes* left,
                       bool texts_only) {
  record.locale = text_of(locale);
  // The codes are read from their packed form where they have not been made: reading a
  // document does not make them.
  const FieldReader fields(target, target_data_shape(), FieldReader::KeepingDeferred{});
  record.text = optional_text_of(fields.get(0).get());
  record.text_edited.set = fields.set_by_caller(0);
  if (!texts_only) record.status = extract_status(fields.get(1).get());
  Ref tags = fields.get(2);
  std::optional<std::string_view> left_bytes = left_packed(left, tags, deferred_target_tags_bytes);
  if (left) left->target_tags.push_back(left_bytes);
  std::optional<TargetTagsRecord> packed;
  if (!left_bytes && tags.get() != Py_None) packed = deferred_target_tags_record(tags.get());
  if (left_bytes) {
    // read in place by the caller
  } else if (packed) {
    record.tags = std::move(*packed);
  } else if (tags.get() != Py_None) {
    tags = fields.made(2);
    const FieldReader tag_fields(tags.get(), target_tags_shape());
    TargetTagsRecord tags_record;
    Ref tag_map = tag_fields.get_or_fresh_default(0);
    if (tag_map) tags_record.tag_map = extract_tag_map(tag_map.get(), "tag_map");
    Ref parts = tag_fields.get_or_fresh_default(1);
    if (parts) tags_record.parts = extract_segment_parts(parts.get());
    record.tags = std::move(tags_record);
  }
  if (texts_only) return;
  Ref plural = fields.get(3);
  if (plural.get() != Py_None) record.plural = extract_plural(plural.get());
  meta_field(fields, 4, record.meta);
  record.comments = comments_field(fields, 5);
  record.extensions = extensions_field(fields, 6);
}

void read_meta(PyObject* meta, MetaRecord& record) {
  const FieldReader fields(meta, meta_shape());
  record.usage_count = optional_integer_of(fields.get(0).get());
  record.last_used = optional_text_of(fields.get(1).get());
  record.first_used = optional_text_of(fields.get(2).get());
  record.created = optional_text_of(fields.get(3).get());
  record.updated = optional_text_of(fields.get(4).get());
  record.max_length = optional_integer_of(fields.get(5).get());
  record.min_length = optional_integer_of(fields.get(6).get());
  record.extensions = extensions_field(fields, 7);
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
    if (!PyUnicode_Check(value)) {
      // The key tells which value it is; the writers add the unit.
      const std::string_view kind =
          std::string_view(label) == "attributes" ? "attribute" : "extension";
      throw_error(ErrorCode::str_expected_for_key, kind, text::display_quoted(key_text),
                  value == Py_None ? "None" : Py_TYPE(value)->tp_name);
    }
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
  const FieldReader fields(plural, plural_shape());
  PluralRecord record;
  // The category is read first, so its error comes before any other of the plural's.
  Ref category = fields.get(2);
  if (category.get() != Py_None) {
    const std::string_view name = py::utf8_view(category.get());
    const std::uint8_t parsed = parse_plural_category(name);
    if (parsed == kInvalidPluralCategory) fail_unknown_name("plural category", name);
    record.category = static_cast<NativePluralCategory>(parsed);
  }
  record.variant = text_of(fields.get(0).get());
  record.count = optional_integer_of(fields.get(1).get());
  record.extensions = extensions_field(fields, 3);
  return record;
}

MetaRecord extract_meta(PyObject* meta) {
  MetaRecord record;
  read_meta(meta, record);
  return record;
}

CommentRecords extract_comment_list(PyObject* comments) {
  CommentRecords records;
  walk_iterable(comments, [&](PyObject* item) { records.push_back(extract_comment(item)); });
  return records;
}

AdjacentContextRecord extract_adjacent_context(PyObject* context) {
  const FieldReader fields(context, adjacent_context_shape());
  AdjacentContextRecord record;
  record.unit_id = optional_text_of(fields.get(0).get());
  record.source = optional_text_of(fields.get(1).get());
  record.target = optional_text_of(fields.get(2).get());
  record.extensions = extensions_field(fields, 3);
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
    if (Ref value = attribute_if_present(item, part_shape().interned(0))) {
      records.push_back(SegmentPart::text(text_of(value.get())));
    } else if (Ref ref = attribute_if_present(item, part_shape().interned(1))) {
      records.push_back(SegmentPart::reference(text_of(ref.get())));
    } else {
      throw_error(ErrorCode::segment_part_kind);
    }
  });
  return records;
}

TagsRecord extract_tags_object(PyObject* tags) {
  const FieldReader fields(tags, tags_shape());
  TagsRecord record;
  Ref source_tag_map = fields.get_or_fresh_default(0);
  if (source_tag_map)
    record.source_tag_map = extract_tag_map(source_tag_map.get(), "source_tag_map");
  Ref target_tag_map = fields.get_or_fresh_default(1);
  if (target_tag_map)
    record.target_tag_map = extract_tag_map(target_tag_map.get(), "target_tag_map");
  Ref source_parts = fields.get_or_fresh_default(2);
  if (source_parts) record.source_parts = extract_segment_parts(source_parts.get());
  Ref target_parts = fields.get_or_fresh_default(3);
  if (target_parts) record.target_parts = extract_segment_parts(target_parts.get());
  return record;
}

KeepingSurrogates::KeepingSurrogates() : outer_(t_keeping) {
  t_keeping = this;
}
KeepingSurrogates::~KeepingSurrogates() {
  t_keeping = outer_;
}

namespace {

// With `texts_only`, the fields extract_texts_record reads alone.
UnitRecord read_data_record(PyObject* data, PackedCodes* left, bool texts_only = false) {
  const FieldReader fields(data, data_shape(), FieldReader::KeepingDeferred{});
  UnitRecord record;
  record.source = text_field(fields, 0);
  record.target = optional_text_field(fields, 1);
  record.target_edited.set = fields.set_by_caller(1);
  if (Ref targets = fields.get_or_fresh_default(2)) {
    require_dict(targets.get(), "targets");
    record.targets.reserve(static_cast<std::size_t>(PyDict_Size(targets.get())));
    // Targets a caller replaced are edits, whatever made their records.
    const bool replaced = fields.set_by_caller(2);
    walk_dict(targets.get(), [&](PyObject* locale, PyObject* target) {
      TargetRecord& entry = record.targets.emplace_back();
      read_target_entry(locale, target, entry, left, texts_only);
      entry.text_edited.set = entry.text_edited.set || replaced;
    });
  }
  Ref plural = texts_only ? Ref::borrow(Py_None) : fields.get(3);
  if (plural.get() != Py_None) record.plural = extract_plural(plural.get());
  Ref tags = fields.get(4);
  if (left) left->tags = left_packed(left, tags, deferred_tags_bytes);
  if (left && left->tags) {
    // read in place by the caller
  } else if (tags.get() != Py_None) {
    if (auto packed = deferred_tags_record(tags.get()))
      record.tags = std::move(*packed);
    else
      record.tags = extract_tags_object(fields.made(4).get());
  }
  if (texts_only) return record;
  meta_field(fields, 5, record.meta);
  record.status = extract_status(fields.get(6).get());
  record.comments = comments_field(fields, 7);
  Ref previous = fields.get(8);
  if (previous.get() != Py_None) record.previous_context = extract_adjacent_context(previous.get());
  Ref next = fields.get(9);
  if (next.get() != Py_None) record.next_context = extract_adjacent_context(next.get());
  // Extensions still packed are read where they lie; a stand-in this copy cannot read is made.
  Ref extensions = fields.get_or_fresh_default(10);
  std::optional<StringPairs> packed;
  if (extensions && !PyDict_Check(extensions.get())) {
    packed = deferred_extensions_pairs(extensions.get());
    if (!packed) extensions = fields.made(10);
  }
  if (packed)
    record.extensions = std::move(*packed);
  else if (extensions)
    record.extensions = extract_extensions(extensions.get(), "extensions");
  return record;
}

}  // namespace

UnitRecord extract_data_record(PyObject* data) {
  return read_data_record(data, nullptr);
}

UnitRecord extract_data_record(PyObject* data, PackedCodes& packed) {
  packed.clear();
  return read_data_record(data, &packed);
}

UnitRecord extract_texts_record(PyObject* data, PackedCodes& packed) {
  packed.clear();
  return read_data_record(data, &packed, true);
}

UnitRecord extract_unit_record(PyObject* data, std::string_view unit_id) {
  try {
    return extract_data_record(data);
  } catch (const TypeError& error) {
    throw_error(ErrorCode::unit_type_error, text::display_quoted(unit_id), error.what());
  }
}

std::vector<std::string> extract_string_list(PyObject* texts, const std::string& argument) {
  const nanobind::object sequence = py::str_sequence(texts, argument);
  const Py_ssize_t size = PySequence_Fast_GET_SIZE(sequence.ptr());
  const std::string item_expected = argument + ": str";
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(size));
  for (Py_ssize_t i = 0; i < size; ++i) {
    PyObject* item = PySequence_Fast_GET_ITEM(sequence.ptr(), i);
    if (!PyUnicode_Check(item)) py::throw_expected(item_expected.c_str(), item);
    out.push_back(text_of(item));
  }
  return out;
}

}  // namespace pavix::nativeformat
