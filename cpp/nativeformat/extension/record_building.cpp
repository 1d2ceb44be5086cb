/*
 * Builds the Python objects of the data model from plain C++ records. Each builder collects the
 * positional arguments of one class call in an Arguments, calling other builders for nested
 * records, and then calls the class found in DataModelClasses. Every builder returns a new
 * reference that its caller takes over, and a failed Python call leaves as nanobind::python_error
 * with what was built so far released. The interpreter lock must be held throughout.
 */
#include "record_building.hpp"

#include <nanobind/nanobind.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace pavix::nativeformat {
namespace {

using py::Ref;

// The exception picks up the pending Python error, so this may only follow a C API call that sets
// one when it returns null.
PyObject* checked(PyObject* object) {
  if (!object) throw nanobind::python_error();
  return object;
}

// Text that is not valid UTF-8 throws here, as the decoding is strict.
PyObject* new_str(const std::string& text) {
  return checked(PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
}

PyObject* optional_str(const std::optional<std::string>& text) {
  return text ? new_str(*text) : Py_NewRef(Py_None);
}

// A value of 0 gives the int 0; only an absent one gives None.
PyObject* optional_int(const std::optional<std::int64_t>& value) {
  return value ? checked(PyLong_FromLongLong(*value)) : Py_NewRef(Py_None);
}

// The positional arguments of one class call; owns what it holds until the call, so a
// failure while the arguments are made releases those made so far.
template <std::size_t N>
class Arguments {
 public:
  Arguments() = default;
  Arguments(const Arguments&) = delete;
  Arguments& operator=(const Arguments&) = delete;
  // Also runs after a successful call, because a vectorcall only borrows its arguments. Slots not
  // yet filled are null, hence Py_XDECREF.
  ~Arguments() {
    for (PyObject* arg : args_) Py_XDECREF(arg);
  }

  // Takes over `owned`, a new reference that is never null (the makers above throw instead).
  Arguments& operator<<(PyObject* owned) {
    // Has to be used exactly N times before call(), which passes all N slots. In a chain of <<,
    // C++17 evaluates the left side before the right, so each object is stored here before the
    // next is made; if that one throws, the destructor releases the earlier ones.
    args_[next_++] = owned;
    return *this;
  }

  PyObject* call(PyObject* cls) {
    // The arguments go by position alone, so the order of the << chain in each builder must match
    // the parameters of the Python class.
    return checked(PyObject_Vectorcall(cls, args_.data(), N, nullptr));
  }

 private:
  std::array<PyObject*, N> args_{};
  std::size_t next_ = 0;
};

PyObject* status_member(const DataModelClasses& classes,
                        const std::optional<NativeStatus>& status) {
  // The enum value is the index into `statuses`, so that array must follow the order of
  // NativeStatus; an absent status takes the kUnknownStatus entry. The table keeps its own
  // reference and the caller gets a new one.
  return Py_NewRef(
      classes.statuses[status ? static_cast<std::size_t>(*status) : kUnknownStatus].get());
}

// The builder runs only when there is a value, and must return a new reference as the None branch
// does.
template <class Optional, class Builder>
PyObject* optional_object(const Optional& value, Builder builder) {
  return value ? builder(*value) : Py_NewRef(Py_None);
}

PyObject* build_origin_object(const DataModelClasses& classes, const OriginRecord& origin) {
  Arguments<4> args;
  args << optional_str(origin.system) << optional_str(origin.project)
       << optional_str(origin.creator_id) << string_pairs_to_pydict(origin.extensions);
  return args.call(classes.origin.get());
}

PyObject* build_target_tags_object(const DataModelClasses& classes,
                                   const TargetTagsRecord& tags) {
  Arguments<2> args;
  args << build_tag_map(classes, tags.tag_map) << build_parts_list(classes, tags.parts);
  return args.call(classes.target_tags.get());
}

PyObject* build_tags_object(const DataModelClasses& classes, const TagsRecord& tags) {
  Arguments<4> args;
  args << build_tag_map(classes, tags.source_tag_map)
       << build_tag_map(classes, tags.target_tag_map)
       << build_parts_list(classes, tags.source_parts)
       << build_parts_list(classes, tags.target_parts);
  return args.call(classes.tags.get());
}

PyObject* build_target_data_object(const DataModelClasses& classes, const TargetRecord& target) {
  Arguments<7> args;
  // Absent tags and plural become None, but meta, comments and extensions are always built: a
  // target with none of them gets a Meta object, an empty list and an empty dict.
  args << optional_str(target.text) << status_member(classes, target.status)
       << optional_object(target.tags,
                          [&](const auto& tags) { return build_target_tags_object(classes, tags); })
       << optional_object(target.plural,
                          [&](const auto& plural) { return build_plural_object(classes, plural); })
       << build_meta_object(classes, target.meta) << build_comments_list(classes, target.comments)
       << string_pairs_to_pydict(target.extensions);
  return args.call(classes.target_data.get());
}

// The dict is keyed by locale, so of two targets with the same locale the later one replaces the
// earlier.
PyObject* build_targets_dict(const DataModelClasses& classes,
                             const std::vector<TargetRecord>& targets) {
  Ref out(checked(PyDict_New()));
  for (const TargetRecord& target : targets) {
    Ref locale(new_str(target.locale));
    Ref built(build_target_data_object(classes, target));
    // The dict takes its own references; `locale` and `built` drop theirs at the end of the round,
    // on failure too.
    if (PyDict_SetItem(out.get(), locale.get(), built.get()) < 0) {
      throw nanobind::python_error();
    }
  }
  return out.release();
}

}  // namespace

// No pairs give an empty dict, not None. If a key came twice, its last value would stay.
PyObject* string_pairs_to_pydict(const StringPairs& pairs) {
  Ref out(checked(PyDict_New()));
  for (const auto& [key, value] : pairs) {
    Ref key_object(new_str(key));
    Ref value_object(new_str(value));
    if (PyDict_SetItem(out.get(), key_object.get(), value_object.get()) < 0) {
      throw nanobind::python_error();
    }
  }
  return out.release();
}

PyObject* text_list_to_tuple(const std::vector<std::string>& texts) {
  Ref out(checked(PyTuple_New(static_cast<Py_ssize_t>(texts.size()))));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // The tuple takes over the new str. If new_str throws midway, `out` frees the tuple with its
    // remaining slots still null.
    PyTuple_SET_ITEM(out.get(), static_cast<Py_ssize_t>(i), new_str(texts[i]));
  }
  return out.release();
}

PyObject* build_tag_map(const DataModelClasses& classes, const TagMap& tag_map) {
  Ref out(checked(PyDict_New()));
  for (const auto& [key, entry] : tag_map) {
    Arguments<9> args;
    // tie_type_member gives a reference owned by the class table, so it needs Py_NewRef before
    // Arguments takes it over.
    args << new_str(entry.id) << Py_NewRef(tie_type_member(classes, entry.kind))
         << string_pairs_to_pydict(entry.attributes) << new_str(entry.attribute_data)
         << checked(PyLong_FromLongLong(entry.position))
         << checked(PyLong_FromLongLong(entry.order)) << optional_str(entry.pair_id)
         << optional_str(entry.original_name) << optional_str(entry.original_text);
    Ref tie(args.call(classes.tie_data.get()));
    // The dict key comes from the map, not from `entry.id`, which is passed to the object
    // separately.
    Ref key_object(new_str(key));
    if (PyDict_SetItem(out.get(), key_object.get(), tie.get()) < 0) {
      throw nanobind::python_error();
    }
  }
  return out.release();
}

PyObject* build_parts_list(const DataModelClasses& classes, const SegmentParts& parts) {
  Ref out(checked(PyList_New(static_cast<Py_ssize_t>(parts.size()))));
  for (std::size_t i = 0; i < parts.size(); ++i) {
    Arguments<1> args;
    args << new_str(parts[i].value);
    // The `code` flag picks the class, and the text is the only argument of both. Parts keep their
    // order in the segment.
    PyObject* cls = parts[i].code ? classes.code_part.get() : classes.text_part.get();
    PyList_SET_ITEM(out.get(), static_cast<Py_ssize_t>(i), args.call(cls));
  }
  return out.release();
}

PyObject* build_plural_object(const DataModelClasses& classes, const PluralRecord& plural) {
  Arguments<4> args;
  args << new_str(plural.variant) << optional_int(plural.count)
       << optional_object(plural.category,
                          [&](NativePluralCategory category) {
                            // The member is borrowed from the class table; without the new
                            // reference, Arguments would release one it does not own.
                            return Py_NewRef(plural_category_member(classes, category));
                          })
       << string_pairs_to_pydict(plural.extensions);
  return args.call(classes.plural.get());
}

// Built even when nothing is set: the result then has None in its seven optional fields and an
// empty dict of extensions.
PyObject* build_meta_object(const DataModelClasses& classes, const MetaRecord& meta) {
  Arguments<8> args;
  args << optional_int(meta.usage_count) << optional_str(meta.last_used)
       << optional_str(meta.first_used) << optional_str(meta.created)
       << optional_str(meta.updated) << optional_int(meta.max_length)
       << optional_int(meta.min_length) << string_pairs_to_pydict(meta.extensions);
  return args.call(classes.meta.get());
}

PyObject* build_comments_list(const DataModelClasses& classes, const CommentRecords& comments) {
  Ref out(checked(PyList_New(static_cast<Py_ssize_t>(comments.size()))));
  for (std::size_t i = 0; i < comments.size(); ++i) {
    const CommentRecord& comment = comments[i];
    Arguments<5> args;
    args << new_str(comment.context) << optional_str(comment.timestamp)
         << optional_object(comment.origin,
                            [&](const auto& origin) { return build_origin_object(classes, origin); })
         << optional_str(comment.context_key) << string_pairs_to_pydict(comment.extensions);
    // args.call() may throw, but it does so before the slot is written, so the list holds only
    // finished comments or nulls when it is freed.
    PyList_SET_ITEM(out.get(), static_cast<Py_ssize_t>(i), args.call(classes.comment.get()));
  }
  return out.release();
}

PyObject* build_adjacent_context_object(const DataModelClasses& classes,
                                        const AdjacentContextRecord& context) {
  Arguments<4> args;
  args << optional_str(context.unit_id) << optional_str(context.source)
       << optional_str(context.target) << string_pairs_to_pydict(context.extensions);
  return args.call(classes.adjacent_context.get());
}

PyObject* build_data_object(const DataModelClasses& classes, const UnitRecord& record) {
  // Shared by the previous and the next context; optional_object calls it only for the one that is
  // present.
  auto context = [&](const AdjacentContextRecord& adjacent) {
    return build_adjacent_context_object(classes, adjacent);
  };
  Arguments<11> args;
  // The eleven arguments follow the parameters of the Data class. A new field has to go in at the
  // same place here and there, with the count in Arguments raised to match.
  args << new_str(record.source) << optional_str(record.target)
       << build_targets_dict(classes, record.targets)
       << optional_object(record.plural,
                          [&](const auto& plural) { return build_plural_object(classes, plural); })
       << optional_object(record.tags,
                          [&](const auto& tags) { return build_tags_object(classes, tags); })
       << build_meta_object(classes, record.meta) << status_member(classes, record.status)
       << build_comments_list(classes, record.comments)
       << optional_object(record.previous_context, context)
       << optional_object(record.next_context, context)
       << string_pairs_to_pydict(record.extensions);
  return args.call(classes.data.get());
}

PyObject* build_document_object(const DataModelClasses& classes, const DocumentHeader& header,
                                PyObject* data) {
  Arguments<11> args;
  // `data` stays the caller's: Py_NewRef makes the extra reference that Arguments releases after
  // the call. It goes third, between the target locale and the tuple of target locales.
  args << new_str(header.source_locale) << optional_str(header.target_locale) << Py_NewRef(data)
       << text_list_to_tuple(header.target_locales) << new_str(header.format_version)
       << new_str(header.export_origin) << new_str(header.export_timestamp)
       << optional_str(header.source_language) << optional_str(header.target_language)
       << text_list_to_tuple(header.target_languages)
       << string_pairs_to_pydict(header.extensions);
  return args.call(classes.base_structure.get());
}

}  // namespace pavix::nativeformat
