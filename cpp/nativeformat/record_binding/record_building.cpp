#include "record_binding/record_building.hpp"

#include <nanobind/nanobind.h>

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "pavix/py/error_translation.hpp"
#include "pavix/py/record.hpp"
#include "pavix/py/short_str_cache.hpp"
#include "record_binding/deferred_extensions.hpp"
#include "record_binding/deferred_tags.hpp"
#include "record_binding/tie_prototypes.hpp"

namespace pavix::nativeformat {
namespace {

using py::Ref;

PyObject* checked(PyObject* object) {
  if (!object) pavix::py::throw_pending();
  return object;
}

PyObject* new_str(const std::string& text) {
  return checked(PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
}

// Texts of a unit already made for its source and target, which its targets and extensions
// often repeat (a PO reader keeps the msgid beside the source, interchange readers repeat
// the first target as the legacy target): an equal text shares their `str`, which saves
// decoding, allocating and later freeing a copy. Objects are borrowed from the record being
// filled.
struct MadeTexts {
  static constexpr std::size_t kMost = 2;
  std::array<std::string_view, kMost> texts{};
  std::array<PyObject*, kMost> objects{};
  std::size_t count = 0;

  void add(const std::string& text, PyObject* object) {
    if (object && count < kMost) {
      texts[count] = text;
      objects[count++] = object;
    }
  }

  PyObject* find(const std::string& text) const {
    for (std::size_t i = 0; i < count; ++i) {
      if (texts[i].size() == text.size() && texts[i] == text) return objects[i];
    }
    return nullptr;
  }
};

// Whether a value of `pairs` is one of the texts made already.
bool repeats_a_text(const StringPairs& pairs, const MadeTexts& made) {
  for (const auto& pair : pairs)
    if (made.find(pair.second)) return true;
  return false;
}

// A short ASCII text that units repeat (a context, a flag line, a small index, a text
// between two codes), as a shared `str` where the process-wide cache holds it.
PyObject* short_text(const DataModelClasses& classes, std::string_view text) {
  constexpr std::size_t kShortest = 8;  // what the cache holds
  return text.size() <= kShortest && !classes.keeps_surrogates() ? checked(py::short_str(text))
                                                                 : classes.text(text);
}

// A new dict of the pairs in order, with shared key objects.
PyObject* pairs_to_dict(const DataModelClasses& classes, const StringPairs& pairs,
                        const MadeTexts& made = {}) {
  Ref out(checked(PyDict_New()));
  for (const auto& [key, value] : pairs) {
    Ref key_object(classes.key(key));
    PyObject* same = made.find(value);
    Ref value_object(same ? Py_NewRef(same) : short_text(classes, value));
    if (PyDict_SetItem(out.get(), key_object.get(), value_object.get()) < 0) {
      pavix::py::throw_pending();
    }
  }
  return out.release();
}

// `container` (a new dict or list this file made for a record field, which nobody else
// holds) left out of the cycle collector when every item it holds is out too: the record
// reaches it only through the field's getter, which gives both back to the collector before
// handing it out (see record::NativeFields::build).
PyObject* out_of_collector_with_items(PyObject* container) {
  if (PyList_CheckExact(container)) {
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(container); ++i)
      if (PyObject_GC_IsTracked(PyList_GET_ITEM(container, i))) return container;
  } else {
    Py_ssize_t at = 0;
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    while (PyDict_Next(container, &at, &key, &value))
      if (PyObject_GC_IsTracked(value) || PyObject_GC_IsTracked(key)) return container;
  }
  if (PyObject_GC_IsTracked(container)) PyObject_GC_UnTrack(container);
  return container;
}

// The declared fields of one class: filled straight into the record when the class is the
// package's own record class (see record::NativeFields; every value here is made by this
// file under its contract), else passed by keyword to whatever the module holds, with the
// keyword-name tuple of each combination of fields made once per process from interned names.
template <std::size_t N>
struct Fields {
  Fields(const char* class_name, const std::array<const char*, N>& field_names)
      : names(field_names), native(class_name, {field_names.begin(), field_names.end()}) {}

  std::array<const char*, N> names;
  record::NativeFields native;
  mutable std::array<PyObject*, (1u << N)> keyword_tuples{};

  PyObject* keyword_names(std::uint32_t mask, std::size_t count) const {
    PyObject*& tuple = keyword_tuples[mask];
    if (!tuple) {
      Ref made(checked(PyTuple_New(static_cast<Py_ssize_t>(count))));
      Py_ssize_t at = 0;
      for (std::size_t i = 0; i < N; ++i) {
        if (mask & (1u << i)) {
          PyTuple_SET_ITEM(made.get(), at++, checked(PyUnicode_InternFromString(names[i])));
        }
      }
      tuple = made.release();
    }
    return tuple;
  }
};

const Fields<11> kDataFields{"Data",
                             {"source", "target", "targets", "plural", "tags", "meta", "status",
                              "comments", "previous_context", "next_context", "extensions"}};
const Fields<7> kTargetDataFields{
    "TargetData", {"text", "status", "tags", "plural", "meta", "comments", "extensions"}};
const Fields<4> kTagsFields{"Tags",
                            {"source_tag_map", "target_tag_map", "source_parts", "target_parts"}};
const Fields<2> kTargetTagsFields{"TargetTags", {"tag_map", "parts"}};
const Fields<9> kTieDataFields{"TieData",
                               {"id", "type", "attributes", "attribute_data", "position", "order",
                                "pair_id", "original_name", "original_text"}};
const Fields<4> kPluralFields{"Plural", {"variant", "count", "category", "extensions"}};
const Fields<8> kMetaFields{"Meta",
                            {"usage_count", "last_used", "first_used", "created", "updated",
                             "max_length", "min_length", "extensions"}};
const Fields<5> kCommentFields{"Comment",
                               {"context", "timestamp", "origin", "context_key", "extensions"}};
const Fields<4> kOriginFields{"Origin", {"system", "project", "creator_id", "extensions"}};
const Fields<4> kAdjacentContextFields{"AdjacentContext",
                                       {"unit_id", "source", "target", "extensions"}};
const Fields<1> kTextPartFields{"TextPart", {"value"}};
const Fields<1> kCodePartFields{"CodePart", {"ref"}};
const Fields<11> kBaseStructureFields{
    "BaseStructure",
    {"source_locale", "target_locale", "data", "target_locales", "format_version", "export_origin",
     "export_timestamp", "source_language", "target_language", "target_languages", "extensions"}};

// One record. A field left unset takes the class's default: the record classes make fresh
// containers lazily, on first read, so a unit without notes, metadata or extensions costs no
// empty list, dict or Meta. The record owns every value set until it is built.
template <std::size_t N>
class FieldCall {
 public:
  FieldCall(const Fields<N>& fields, const DataModelClasses& classes)
      : fields_(fields), classes_(classes) {}
  FieldCall(const FieldCall&) = delete;
  FieldCall& operator=(const FieldCall&) = delete;
  ~FieldCall() {
    for (std::size_t i = 0; i < N; ++i) {
      if (mask_ & (1u << i)) Py_DECREF(values_[i]);
    }
  }

  // Field `index` takes over `owned` (a new reference, never null); each field is set once.
  void set(std::size_t index, PyObject* owned) {
    values_[index] = owned;
    mask_ |= 1u << index;
  }
  // The same for a dict other records hold too: the record copies it before anyone can
  // change it (see record::NativeFields::build).
  void set_shared(std::size_t index, PyObject* owned) {
    set(index, owned);
    shared_ |= 1u << index;
  }
  // The same for a record::DeferredValue: the record makes the value on the field's first
  // read (another class in the module's place is given the value made now).
  void set_deferred(std::size_t index, PyObject* owned) {
    set(index, owned);
    deferred_ |= 1u << index;
  }
  void text(std::size_t index, std::string_view value) { set(index, classes_.text(value)); }

  // Field `index` of the record is marked as a caller's edit, as it was in the record copied.
  void edited(std::size_t index, bool edited) {
    if (edited) edited_ |= 1u << index;
  }

  // The value field `index` was given (borrowed), or null.
  PyObject* given(std::size_t index) const {
    return (mask_ & (1u << index)) ? values_[index] : nullptr;
  }

  // The values given so far (borrowed), and which of them are shared dicts and deferred.
  void given_values(std::array<PyObject*, N>& values, std::uint32_t& given, std::uint32_t& shared,
                    std::uint32_t& deferred) const {
    for (std::size_t i = 0; i < N; ++i) values[i] = this->given(i);
    given = mask_;
    shared = shared_;
    deferred = deferred_;
  }

  void text_unless_empty(std::size_t index, std::string_view value) {
    if (!value.empty()) text(index, value);
  }

  void optional_text(std::size_t index, const std::optional<std::string>& value) {
    if (value) text(index, *value);
  }

  void optional_timestamp(std::size_t index, const std::optional<std::string>& value) {
    if (value) set(index, classes_.timestamp(*value));
  }

  void integer_unless_zero(std::size_t index, std::int64_t value) {
    if (value != 0) set(index, checked(PyLong_FromLongLong(value)));
  }

  void optional_integer(std::size_t index, const std::optional<std::int64_t>& value) {
    if (value) set(index, checked(PyLong_FromLongLong(*value)));
  }

  void pairs(std::size_t index, const StringPairs& value, const MadeTexts& made = {}) {
    if (!value.empty()) set(index, pairs_to_dict(classes_, value, made));
  }

  template <class Optional, class Builder>
  void optional_object(std::size_t index, const Optional& value, Builder builder) {
    if (value) set(index, builder(*value));
  }

  PyObject* call(PyObject* cls) {
    const std::uint32_t shared = std::exchange(shared_, 0u);
    const std::uint32_t deferred = std::exchange(deferred_, 0u);
    const std::uint32_t edited = std::exchange(edited_, 0u);
    if (fields_.native.fits(cls)) {
      const std::uint32_t given = std::exchange(mask_, 0u);  // the values go to the record
      PyObject* made = checked(fields_.native.build(cls, values_.data(), given, shared, deferred));
      for (std::uint32_t pending = edited; pending != 0; pending &= pending - 1)
        fields_.native.mark_set_by_caller(made,
                                          static_cast<std::size_t>(std::countr_zero(pending)));
      return made;
    }
    for (std::uint32_t pending = deferred; pending != 0; pending &= pending - 1) {
      PyObject*& value = values_[std::countr_zero(pending)];
      Py_SETREF(value, checked(record::make_deferred_value(value)));
    }
    // Another class in the module's place: called by keyword, with the values it is given,
    // each shared dict as a copy of its own.
    for (std::uint32_t pending = shared; pending != 0; pending &= pending - 1) {
      PyObject*& value = values_[std::countr_zero(pending)];
      Py_SETREF(value, checked(PyDict_Copy(value)));
    }
    const std::uint32_t given = std::exchange(mask_, 0u);
    std::array<PyObject*, N> arguments{};
    std::size_t count = 0;
    for (std::size_t i = 0; i < N; ++i) {
      if (!(given & (1u << i))) continue;
      // A container left out of the collector is given back to it: such a class has no
      // getter that would give it back on first read.
      PyObject* value = values_[i];
      if ((PyDict_CheckExact(value) || PyList_CheckExact(value)) && !PyObject_GC_IsTracked(value))
        PyObject_GC_Track(value);
      arguments[count++] = value;
    }
    PyObject* made =
        PyObject_Vectorcall(cls, arguments.data(), 0, fields_.keyword_names(given, count));
    for (std::size_t i = 0; i < count; ++i) Py_DECREF(arguments[i]);
    return checked(made);
  }

 private:
  const Fields<N>& fields_;
  const DataModelClasses& classes_;
  std::array<PyObject*, N> values_{};
  std::uint32_t mask_ = 0;
  std::uint32_t shared_ = 0;
  std::uint32_t deferred_ = 0;
  std::uint32_t edited_ = 0;
};

PyObject* build_origin_object(const DataModelClasses& classes, const OriginRecord& origin) {
  FieldCall call(kOriginFields, classes);
  call.optional_text(0, origin.system);
  call.optional_text(1, origin.project);
  call.optional_text(2, origin.creator_id);
  call.pairs(3, origin.extensions);
  return call.call(classes.get(ModelClass::origin));
}

}  // namespace

namespace {

// Tags and TargetTags from their codes, held in records or read in place from packed bytes.
template <class Map, class Parts>
PyObject* target_tags_object(const DataModelClasses& classes, const Map& tag_map,
                             const Parts& parts) {
  FieldCall call(kTargetTagsFields, classes);
  if (!tag_map.empty()) call.set(0, out_of_collector_with_items(build_tag_map(classes, tag_map)));
  if (!parts.empty()) call.set(1, out_of_collector_with_items(build_parts_list(classes, parts)));
  return call.call(classes.get(ModelClass::target_tags));
}

template <class Map, class Parts>
PyObject* tags_object(const DataModelClasses& classes, const Map& source_tag_map,
                      const Map& target_tag_map, const Parts& source_parts,
                      const Parts& target_parts) {
  FieldCall call(kTagsFields, classes);
  auto map = [&](const Map& tag_map) {
    return out_of_collector_with_items(build_tag_map(classes, tag_map));
  };
  auto parts = [&](const Parts& list) {
    return out_of_collector_with_items(build_parts_list(classes, list));
  };
  if (!source_tag_map.empty()) call.set(0, map(source_tag_map));
  if (!target_tag_map.empty()) call.set(1, map(target_tag_map));
  if (!source_parts.empty()) call.set(2, parts(source_parts));
  if (!target_parts.empty()) call.set(3, parts(target_parts));
  return call.call(classes.get(ModelClass::tags));
}

}  // namespace

PyObject* build_target_tags_object(const DataModelClasses& classes, const TargetTagsRecord& tags) {
  return target_tags_object(classes, tags.tag_map, tags.parts);
}

PyObject* build_tags_object(const DataModelClasses& classes, const TagsRecord& tags) {
  return tags_object(classes, tags.source_tag_map, tags.target_tag_map, tags.source_parts,
                     tags.target_parts);
}

PyObject* build_target_tags_object(const DataModelClasses& classes,
                                   const unit::PackedTargetTagsView& tags) {
  return target_tags_object(classes, tags.tag_map, tags.parts);
}

PyObject* build_tags_object(const DataModelClasses& classes, const unit::PackedTagsView& tags) {
  return tags_object(classes, tags.source_tag_map, tags.target_tag_map, tags.source_parts,
                     tags.target_parts);
}

namespace {

template <std::size_t N>
void set_meta(FieldCall<N>& call, std::size_t index, const DataModelClasses& classes,
              const MetaRecord& meta) {
  if (!meta.empty()) call.set(index, build_meta_object(classes, meta));
}

template <std::size_t N>
void set_comments(FieldCall<N>& call, std::size_t index, const DataModelClasses& classes,
                  const CommentRecords& comments) {
  if (!comments.empty())
    call.set(index, out_of_collector_with_items(build_comments_list(classes, comments)));
}

template <std::size_t N>
void set_status(FieldCall<N>& call, std::size_t index, const DataModelClasses& classes,
                const std::optional<NativeStatus>& status) {
  if (status) call.set(index, Py_NewRef(classes.status(status)));
}

PyObject* build_target_data_object(const DataModelClasses& classes, const TargetRecord& target,
                                   const MadeTexts& made, const PackedUnitCodes& packed,
                                   std::size_t position) {
  FieldCall call(kTargetDataFields, classes);
  if (target.text) {
    // Readers of interchange files repeat a unit's first target as its legacy `target`.
    PyObject* same = made.find(*target.text);
    call.set(0, same ? Py_NewRef(same) : classes.text(*target.text));
  }
  call.edited(0, target.text_edited.set);
  set_status(call, 1, classes, target.status);
  if (const auto bytes = packed.target_tags(position)) {
    call.set_deferred(2, deferred_packed_target_tags(classes, *bytes));
  } else if (target.tags) {
    call.set_deferred(2, deferred_target_tags(classes, *target.tags));
  }
  call.optional_object(3, target.plural,
                       [&](const auto& plural) { return build_plural_object(classes, plural); });
  set_meta(call, 4, classes, target.meta);
  set_comments(call, 5, classes, target.comments);
  call.pairs(6, target.extensions);
  return call.call(classes.get(ModelClass::target_data));
}

// A dict whose records all stay out of the cycle collector is left out too: the unit reaches
// it only through its `targets` getter, which gives both back to the collector first (see
// record::NativeFields::build).
PyObject* build_targets_dict(const DataModelClasses& classes,
                             const std::vector<TargetRecord>& targets, const MadeTexts& made,
                             const PackedUnitCodes& packed) {
  Ref out(checked(PyDict_New()));
  for (std::size_t position = 0; position < targets.size(); ++position) {
    const TargetRecord& target = targets[position];
    Ref locale(classes.key(target.locale));
    Ref built(build_target_data_object(classes, target, made, packed, position));
    if (PyDict_SetItem(out.get(), locale.get(), built.get()) < 0) {
      pavix::py::throw_pending();
    }
  }
  return out_of_collector_with_items(out.release());
}

}  // namespace

PyObject* string_pairs_to_pydict(const StringPairs& pairs) {
  Ref out(checked(PyDict_New()));
  for (const auto& [key, value] : pairs) {
    Ref key_object(new_str(key));
    Ref value_object(new_str(value));
    if (PyDict_SetItem(out.get(), key_object.get(), value_object.get()) < 0) {
      pavix::py::throw_pending();
    }
  }
  return out.release();
}

PyObject* text_list_to_tuple(const std::vector<std::string>& texts) {
  Ref out(checked(PyTuple_New(static_cast<Py_ssize_t>(texts.size()))));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    PyTuple_SET_ITEM(out.get(), static_cast<Py_ssize_t>(i), new_str(texts[i]));
  }
  return out.release();
}

namespace {

// The attributes of inline codes as dicts that the TieData records holding equal attributes
// share: placeholders repeat the same few sets ("runtime", "c-printf", "@0", ...) in unit
// after unit and in source and target, and a dict of seven entries costs more than the rest
// of its record. A record copies its dict before a caller can change it (see
// record::NativeFields::build), so records stay independent. Bounded: past kMost distinct
// sets a set is made for its record alone. Use with the GIL held; the dicts live for the
// process and are never changed.
class AttributeSets {
 public:
  // A new reference to a dict of `pairs` (names and values shared `str` objects).
  PyObject* get(const DataModelClasses& classes, const StringPairs& pairs) {
    key_.clear();
    for (const auto& [name, value] : pairs) {
      append_sized(name);
      append_sized(value);
    }
    if (const auto found = made_.find(key_); found != made_.end()) {
      return Py_NewRef(found->second);
    }
    PyObject* made = make(classes, pairs);
    if (made_.size() < kMost) made_.emplace(key_, Py_NewRef(made));
    return made;
  }

  // The same for a set of the packed codes' process-wide table, found by its place there
  // (the table never moves a set), without serializing the pairs again.
  PyObject* get_shared(const DataModelClasses& classes, const StringPairs* shared) {
    if (const auto found = by_place_.find(shared); found != by_place_.end())
      return Py_NewRef(found->second);
    PyObject* made = get(classes, *shared);
    if (by_place_.size() < kMost) by_place_.emplace(shared, Py_NewRef(made));
    return made;
  }

 private:
  static constexpr std::size_t kMost = 4096;

  void append_sized(const std::string& text) {
    const auto size = static_cast<std::uint32_t>(text.size());
    key_.append(reinterpret_cast<const char*>(&size), sizeof size);
    key_.append(text);
  }

  static PyObject* make(const DataModelClasses& classes, const StringPairs& pairs) {
    Ref out(checked(PyDict_New()));
    for (const auto& [name, value] : pairs) {
      Ref key_object(classes.key(name));
      Ref value_object(classes.tie_text(value));
      if (PyDict_SetItem(out.get(), key_object.get(), value_object.get()) < 0) {
        pavix::py::throw_pending();
      }
    }
    return out.release();
  }

  std::unordered_map<std::string, PyObject*> made_;             // never released, like the memos
  std::unordered_map<const StringPairs*, PyObject*> by_place_;  // the same dicts
  std::string key_;  // the sized pairs of the last lookup
};

AttributeSets& attribute_sets() {
  static AttributeSets* const sets = new AttributeSets;
  return *sets;
}

}  // namespace

namespace {

// One code's fields as the builder reads them, from a record or from packed bytes.
struct CodeFields {
  std::string_view key;
  std::string_view id;
  TagKind kind;
  const StringPairs* attributes;
  bool shared;  // `attributes` is a set of the packed codes' table
  std::string_view attribute_data;
  std::int64_t position;
  std::int64_t order;
  std::optional<std::string_view> pair_id;
  std::optional<std::string_view> original_name;
  std::optional<std::string_view> original_text;
};

std::optional<std::string_view> view_of(const std::optional<std::string>& text) {
  return text ? std::optional<std::string_view>(*text) : std::nullopt;
}

CodeFields fields_of(const std::pair<std::string, TagMapEntry>& item, StringPairs&) {
  const auto& [key, entry] = item;
  return {key,
          entry.id,
          entry.kind,
          &entry.attributes,
          false,
          entry.attribute_data,
          entry.position,
          entry.order,
          view_of(entry.pair_id),
          view_of(entry.original_name),
          view_of(entry.original_text)};
}

// A set of the process-wide table is read where it lies; a set packed whole is made into
// `scratch`, unless `unpacked` is false (then `scratch` is left empty).
CodeFields fields_of(const unit::PackedCode& code, StringPairs& scratch, bool unpacked = true) {
  const StringPairs* attributes = code.shared_attributes;
  if (!attributes) {
    scratch.clear();
    if (unpacked)
      code.for_each_attribute([&](std::string_view name, std::string_view value) {
        scratch.emplace_back(name, value);
      });
    attributes = &scratch;
  }
  return {code.key,
          code.id,
          code.kind,
          attributes,
          attributes != &scratch,
          code.attribute_data,
          code.position,
          code.order,
          code.pair_id,
          code.original_name,
          code.original_text};
}

bool is_code(const SegmentPart& part) {
  return part.code;
}
bool is_code(const unit::PackedPart& part) {
  return part.code;
}

// A code read off a cursor, with the bytes it was packed as: equal bytes make equal values.
struct CursorCode : unit::PackedCode {
  std::string_view bytes;
};

void read_cursor_code(unit::PackedCursor& in, CursorCode& code) {
  const std::string_view rest = in.rest();
  const std::size_t start = in.offset();
  unit::read_packed_code(in, code);
  code.bytes = rest.substr(0, in.offset() - start);
}

// A code read off a cursor whose attributes are its own (no set of the process-wide table):
// they stay packed, made on the first read of its `attributes`, since most callers never read
// a code's attributes and such a set is most often one of a kind (a link's target); none for
// a code without any.
PyObject* packed_own_attributes(const DataModelClasses& classes, const CursorCode& code) {
  if (code.shared_attributes) return nullptr;
  unit::PackedCursor in(code.packed_attributes);
  if (in.count() == 0) return nullptr;
  return deferred_attributes(classes, code.packed_attributes);
}

// Its own attributes are left packed: see packed_own_attributes.
CodeFields fields_of(const CursorCode& code, StringPairs& scratch) {
  return fields_of(static_cast<const unit::PackedCode&>(code), scratch, false);
}

// The TieData of one code: its values made into `call`; `attributes`, when given, the value
// its attributes are made from on their first read (taken over).
void set_tie_fields(const DataModelClasses& classes, FieldCall<9>& call, const CodeFields& entry,
                    PyObject* attributes = nullptr) {
  auto shared_text = [&](std::size_t index, const std::optional<std::string_view>& value) {
    if (value) call.set(index, classes.tie_text(*value));
  };
  call.set(0, classes.tie_text(entry.id));
  call.set(1, Py_NewRef(classes.tie_type(entry.kind)));
  if (attributes) {
    call.set_deferred(2, attributes);
  } else if (!entry.attributes->empty()) {
    AttributeSets& sets = attribute_sets();
    call.set_shared(2, entry.shared ? sets.get_shared(classes, entry.attributes)
                                    : sets.get(classes, *entry.attributes));
  }
  call.text_unless_empty(3, entry.attribute_data);
  call.integer_unless_zero(4, entry.position);
  call.integer_unless_zero(5, entry.order);
  shared_text(6, entry.pair_id);
  shared_text(7, entry.original_name);
  shared_text(8, entry.original_text);
}

// A new TieData of the values kept for an equal code, or null when its class is no longer the
// package's own (the call then goes through the class as any other). Its id is `id`, the text
// its code parts take as their reference, so a part and its code share one `str`.
PyObject* tie_from_kept(PyObject* cls, const TieValues& kept, PyObject* id) {
  if (!kTieDataFields.native.fits(cls)) return nullptr;
  std::array<PyObject*, TieValues::kFields> values{};
  for (std::size_t i = 0; i < TieValues::kFields; ++i)
    if (kept.given & (1u << i)) values[i] = Py_NewRef(i == 0 ? id : kept.fields[i]);
  return checked(
      kTieDataFields.native.build(cls, values.data(), kept.given, kept.shared, kept.deferred));
}

template <class Map>
PyObject* tag_map_object(const DataModelClasses& classes, Map&& tag_map) {
  Ref out(checked(PyDict_New()));
  StringPairs scratch;
  PyObject* const cls = classes.get(ModelClass::tie_data);
  for (const auto& item : tag_map) {
    const CodeFields entry = fields_of(item, scratch);
    Ref tie;
    Ref key_object;
    if constexpr (std::is_same_v<std::decay_t<decltype(item)>, CursorCode>) {
      TiePrototypes& prototypes = tie_prototypes();
      PyObject* const type = classes.tie_type(entry.kind);
      if (const TieValues* kept = prototypes.find(item.bytes, classes.decoding(), type)) {
        const Ref id(classes.tie_text(entry.id));
        if (PyObject* made = tie_from_kept(cls, *kept, id.get())) {
          tie = Ref(made);
          key_object = Ref(Py_NewRef(kept->key));
        }
      }
      if (!tie) {
        FieldCall call(kTieDataFields, classes);
        set_tie_fields(classes, call, entry, packed_own_attributes(classes, item));
        TieValues values;
        call.given_values(values.fields, values.given, values.shared, values.deferred);
        key_object = Ref(classes.key(entry.key));
        values.key = key_object.get();
        // Kept before the call: the record takes the values over.
        prototypes.keep(item.bytes, classes.decoding(), values);
        tie = Ref(call.call(cls));
      }
    } else {
      FieldCall call(kTieDataFields, classes);
      set_tie_fields(classes, call, entry);
      tie = Ref(call.call(cls));
      key_object = Ref(classes.key(entry.key));
    }
    if (PyDict_SetItem(out.get(), key_object.get(), tie.get()) < 0) {
      pavix::py::throw_pending();
    }
  }
  return out.release();
}

template <class Parts>
PyObject* parts_list_object(const DataModelClasses& classes, Parts&& parts) {
  Ref out(checked(PyList_New(static_cast<Py_ssize_t>(parts.size()))));
  Py_ssize_t at = 0;
  for (const auto& part : parts) {
    const bool code = is_code(part);
    FieldCall call(code ? kCodePartFields : kTextPartFields, classes);
    // A code's reference is the id of its TieData, which shares its `str`.
    call.set(0, code ? classes.tie_text(part.value) : short_text(classes, part.value));
    PyObject* cls = code ? classes.get(ModelClass::code_part) : classes.get(ModelClass::text_part);
    PyList_SET_ITEM(out.get(), at++, call.call(cls));
  }
  return out.release();
}

// The items of one packed map or part list, read off a cursor the next section goes on from:
// a packed unit's codes are read once, front to back, each made as it is read.
template <class Item, void (*Read)(unit::PackedCursor&, Item&)>
class CursorItems {
 public:
  CursorItems(unit::PackedCursor& in, std::size_t count) : in_(in), count_(count) {}

  class iterator {
   public:
    iterator(CursorItems* items, std::size_t left) : items_(items), left_(left) { advance(); }
    const Item& operator*() const { return item_; }
    iterator& operator++() {
      advance();
      return *this;
    }
    bool operator!=(const iterator& other) const { return done_ != other.done_; }

   private:
    void advance() {
      done_ = left_ == 0;
      if (done_) return;
      --left_;
      Read(items_->in_, item_);
    }
    CursorItems* items_;
    std::size_t left_;
    bool done_ = false;
    Item item_;
  };

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  iterator begin() { return {this, count_}; }
  iterator end() { return {this, 0}; }

 private:
  unit::PackedCursor& in_;
  std::size_t count_;
};

using CursorCodes = CursorItems<CursorCode, read_cursor_code>;
using CursorParts = CursorItems<unit::PackedPart, unit::read_packed_part>;

// A map's head: how many codes follow, or (with `copy` set) none, the map being the one read
// before it again.
std::size_t map_head(unit::PackedCursor& in, bool& copy) {
  const std::uint64_t head = in.number();
  copy = head == 1;
  if (copy) return 0;
  if (head & 1) unit::PackedCursor::fail();
  if ((head >> 1) > in.rest().size()) unit::PackedCursor::fail();
  return static_cast<std::size_t>(head >> 1);
}

// The head of a text's first map, which cannot be a copy of another.
std::size_t first_map_head(unit::PackedCursor& in) {
  bool copy = false;
  const std::size_t codes = map_head(in, copy);
  if (copy) unit::PackedCursor::fail();
  return codes;
}

// The dict of a map read off `in` (null for an empty one), out of the collector with its items.
PyObject* map_off(const DataModelClasses& classes, unit::PackedCursor& in, std::size_t count) {
  if (count == 0) return nullptr;
  CursorCodes codes(in, count);
  return out_of_collector_with_items(tag_map_object(classes, codes));
}

PyObject* parts_off(const DataModelClasses& classes, unit::PackedCursor& in) {
  const std::size_t count = in.count();
  if (count == 0) return nullptr;
  CursorParts parts(in, count);
  return out_of_collector_with_items(parts_list_object(classes, parts));
}

}  // namespace

PyObject* build_attributes_from_packed(const DataModelClasses& classes, std::string_view packed) {
  unit::PackedCursor in(packed);
  Ref out(checked(PyDict_New()));
  for (std::size_t left = in.count(); left > 0; --left) {
    const std::string_view name = in.text();
    Ref key(classes.key(name));
    Ref value(classes.tie_text(in.text()));
    if (PyDict_SetItem(out.get(), key.get(), value.get()) < 0) pavix::py::throw_pending();
  }
  if (!in.at_end()) unit::PackedCursor::fail();
  return out.release();
}

PyObject* build_tags_from_packed(const DataModelClasses& classes, std::string_view packed) {
  unit::PackedCursor in(packed);
  FieldCall call(kTagsFields, classes);
  const std::size_t source_codes = first_map_head(in);
  const std::size_t source_start = in.offset();
  if (PyObject* map = map_off(classes, in, source_codes)) call.set(0, map);
  const std::string_view source_map = packed.substr(source_start, in.offset() - source_start);
  bool copy = false;
  const std::size_t target_codes = map_head(in, copy);
  if (copy) {
    // A target map equal to the source's was packed once: its codes are read again.
    unit::PackedCursor again(source_map);
    if (PyObject* map = map_off(classes, again, source_codes)) call.set(1, map);
  } else if (PyObject* map = map_off(classes, in, target_codes)) {
    call.set(1, map);
  }
  if (PyObject* parts = parts_off(classes, in)) call.set(2, parts);
  if (PyObject* parts = parts_off(classes, in)) call.set(3, parts);
  if (!in.at_end()) unit::PackedCursor::fail();
  return call.call(classes.get(ModelClass::tags));
}

PyObject* build_target_tags_from_packed(const DataModelClasses& classes, std::string_view packed) {
  unit::PackedCursor in(packed);
  FieldCall call(kTargetTagsFields, classes);
  if (PyObject* map = map_off(classes, in, first_map_head(in))) call.set(0, map);
  if (PyObject* parts = parts_off(classes, in)) call.set(1, parts);
  if (!in.at_end()) unit::PackedCursor::fail();
  return call.call(classes.get(ModelClass::target_tags));
}

PyObject* build_tag_map(const DataModelClasses& classes, const TagMap& tag_map) {
  return tag_map_object(classes, tag_map);
}

PyObject* build_tag_map(const DataModelClasses& classes, const unit::PackedTagMap& tag_map) {
  return tag_map_object(classes, tag_map);
}

PyObject* build_parts_list(const DataModelClasses& classes, const SegmentParts& parts) {
  return parts_list_object(classes, parts);
}

PyObject* build_parts_list(const DataModelClasses& classes, const unit::PackedParts& parts) {
  return parts_list_object(classes, parts);
}

PyObject* build_plural_object(const DataModelClasses& classes, const PluralRecord& plural) {
  FieldCall call(kPluralFields, classes);
  call.text(0, plural.variant);
  call.optional_integer(1, plural.count);
  call.optional_object(2, plural.category, [&](NativePluralCategory category) {
    return Py_NewRef(classes.plural_category(category));
  });
  call.pairs(3, plural.extensions);
  return call.call(classes.get(ModelClass::plural));
}

PyObject* build_meta_object(const DataModelClasses& classes, const MetaRecord& meta) {
  FieldCall call(kMetaFields, classes);
  call.optional_integer(0, meta.usage_count);
  call.optional_timestamp(1, meta.last_used);
  call.optional_timestamp(2, meta.first_used);
  call.optional_timestamp(3, meta.created);
  call.optional_timestamp(4, meta.updated);
  call.optional_integer(5, meta.max_length);
  call.optional_integer(6, meta.min_length);
  call.pairs(7, meta.extensions);
  return call.call(classes.get(ModelClass::meta));
}

PyObject* build_comments_list(const DataModelClasses& classes, const CommentRecords& comments) {
  Ref out(checked(PyList_New(static_cast<Py_ssize_t>(comments.size()))));
  for (std::size_t i = 0; i < comments.size(); ++i) {
    const CommentRecord& comment = comments[i];
    FieldCall call(kCommentFields, classes);
    call.text(0, comment.context);
    call.optional_text(1, comment.timestamp);
    call.optional_object(2, comment.origin,
                         [&](const auto& origin) { return build_origin_object(classes, origin); });
    call.optional_text(3, comment.context_key);
    call.pairs(4, comment.extensions);
    PyList_SET_ITEM(out.get(), static_cast<Py_ssize_t>(i),
                    call.call(classes.get(ModelClass::comment)));
  }
  return out.release();
}

PyObject* build_adjacent_context_object(const DataModelClasses& classes,
                                        const AdjacentContextRecord& context) {
  FieldCall call(kAdjacentContextFields, classes);
  call.optional_text(0, context.unit_id);
  call.optional_text(1, context.source);
  call.optional_text(2, context.target);
  call.pairs(3, context.extensions);
  return call.call(classes.get(ModelClass::adjacent_context));
}

namespace {

// The Data of `record`; with `id`, its id as a `str` in `id_object` too, sharing the `str`
// of the source or target when it equals one of them.
PyObject* build_data(const DataModelClasses& classes, const UnitRecord& record,
                     const std::string* id, Ref* id_object, const PackedUnitCodes& packed) {
  auto context = [&](const AdjacentContextRecord& adjacent) {
    return build_adjacent_context_object(classes, adjacent);
  };
  FieldCall call(kDataFields, classes);
  // Texts a worker left packed wait for their first read, unless the id repeats one: made now,
  // it shares the id's `str`.
  const bool id_repeats = id && (*id == record.source || (record.target && *id == *record.target));
  PyObject* waiting_source = id_repeats ? nullptr : packed.take_made_source();
  PyObject* waiting_target = id_repeats ? nullptr : packed.take_made_target();
  if (waiting_source)
    call.set_deferred(0, waiting_source);
  else
    call.text(0, record.source);
  if (waiting_target)
    call.set_deferred(1, waiting_target);
  else
    call.optional_text(1, record.target);
  call.edited(1, record.target_edited.set);
  MadeTexts made;
  if (!waiting_source) made.add(record.source, call.given(0));
  if (record.target && !waiting_target) made.add(*record.target, call.given(1));
  if (!record.targets.empty())
    call.set(2, build_targets_dict(classes, record.targets, made, packed));
  call.optional_object(3, record.plural,
                       [&](const auto& plural) { return build_plural_object(classes, plural); });
  if (PyObject* made_tags = packed.take_made_tags()) {
    call.set_deferred(4, made_tags);
  } else if (const auto bytes = packed.tags()) {
    call.set_deferred(4, deferred_packed_tags(classes, *bytes));
  } else if (record.tags) {
    call.set_deferred(4, deferred_tags(classes, *record.tags));
  }
  set_meta(call, 5, classes, record.meta);
  set_status(call, 6, classes, record.status);
  set_comments(call, 7, classes, record.comments);
  call.optional_object(8, record.previous_context, context);
  call.optional_object(9, record.next_context, context);
  // Made on first read (most callers of an import read texts alone), unless a value repeats
  // the source or target: made now, it shares their `str` instead of a copy of its own.
  if (!record.extensions.empty()) {
    PyObject* deferred = packed.take_made_extensions();
    if (!deferred && !repeats_a_text(record.extensions, made))
      deferred = deferred_extensions(classes, record.extensions);
    if (deferred)
      call.set_deferred(10, deferred);
    else
      call.pairs(10, record.extensions, made);
  }
  if (id) {
    PyObject* same = made.find(*id);
    *id_object = Ref(same ? Py_NewRef(same) : classes.text(*id));
  }
  return call.call(classes.get(ModelClass::data));
}

}  // namespace

PyObject* build_data_object(const DataModelClasses& classes, const UnitRecord& record,
                            const PackedUnitCodes& packed) {
  return build_data(classes, record, nullptr, nullptr, packed);
}

IdentifiedData build_identified_data(const DataModelClasses& classes, const std::string& id,
                                     const UnitRecord& record, const PackedUnitCodes& packed) {
  IdentifiedData built;
  built.data = Ref(build_data(classes, record, &id, &built.id, packed));
  return built;
}

PyObject* build_pairs_dict(const DataModelClasses& classes, const StringPairs& pairs) {
  return pairs_to_dict(classes, pairs);
}

PyObject* build_document_object(const DataModelClasses& classes, const DocumentHeader& header,
                                PyObject* data) {
  FieldCall call(kBaseStructureFields, classes);
  call.text(0, header.source_locale);
  // Required by the class although it may be None.
  call.set(1, header.target_locale ? new_str(*header.target_locale) : Py_NewRef(Py_None));
  call.set(2, Py_NewRef(data));
  call.set(3, text_list_to_tuple(header.target_locales));
  call.text(4, header.format_version);
  call.text(5, header.export_origin);
  call.text(6, header.export_timestamp);
  call.optional_text(7, header.source_language);
  call.optional_text(8, header.target_language);
  call.set(9, text_list_to_tuple(header.target_languages));
  call.set(10, pairs_to_dict(classes, header.extensions));
  return call.call(classes.get(ModelClass::base_structure));
}

}  // namespace pavix::nativeformat
