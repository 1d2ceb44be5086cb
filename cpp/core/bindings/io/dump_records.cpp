/*
 * Turns a decoded dump into records from the top down: parse_base converts each unit with
 * parse_data, which calls the parsers for targets, tags, plurals, meta and comments. Each record
 * parser fills an array of owned references in the field order of its RecordClass and hands it to
 * build(), which consumes them. A failed step leaves its slot and the later ones null, so build()
 * calls no class, releases what was made and lets the exception through. Conversions can run
 * interpreter code, so members are held by strong references and containers are walked through
 * copies.
 */
#include "bindings/io/dump_records.hpp"

#include "bindings/io/dump_model.hpp"

#include <array>
#include <initializer_list>

#include "pavix/py/error_translation.hpp"
#include "pavix/py/pyref.hpp"

namespace pavix::io::dump {
namespace {

using py::Ref;

// Gives back null so that a caller can raise and return in one statement. The reported type is the
// interpreter's name for it, such as list.
PyObject* type_error(const char* expected, PyObject* value) {
  py::set_error(ErrorCode::expected_got, expected, Py_TYPE(value)->tp_name);
  return nullptr;
}

// The member `name` of a checked object as a strong reference (held while interpreter code
// runs on it), or empty without an exception when it is absent; `failed` tells a lookup
// error apart.
Ref member(PyObject* object, PyObject* name, bool& failed) {
  PyObject* value = PyDict_GetItemWithError(object, name);
  if (!value && PyErr_Occurred()) failed = true;
  return Ref::borrow(value);
}

// Only absence is an error. A member that is present but null is returned as None, and a caller
// that applies text_form to it gets the text "None".
Ref required(PyObject* object, PyObject* name) {
  PyObject* value = PyDict_GetItemWithError(object, name);
  if (!value && !PyErr_Occurred()) py::set_error(ErrorCode::missing_key, py::message_text(name));
  return Ref::borrow(value);
}

// The text form of a decoded value: a string as it is, anything else as str() shows it.
PyObject* text_form(PyObject* value) {
  // Only an exact str is shared as it is; a subclass goes through str(). Other values take their
  // Python form, so true becomes "True" and 1.5 becomes "1.5".
  if (PyUnicode_CheckExact(value)) return Py_NewRef(value);
  return PyObject_Str(value);
}

// Text rule with a default for an absent member; null gives the text None.
PyObject* text_member(PyObject* object, PyObject* name, PyObject* fallback) {
  bool failed = false;
  Ref value = member(object, name, failed);
  if (failed) return nullptr;
  return value ? text_form(value.get()) : Py_NewRef(fallback);
}

// Hands the rule None both for an absent member and for a null one, so a rule cannot tell them
// apart. Members where the difference matters, such as status, meta and comments, are read through
// their own helpers instead.
template <class Rule>
PyObject* apply(PyObject* object, PyObject* name, Rule rule) {
  bool failed = false;
  Ref value = member(object, name, failed);
  if (failed) return nullptr;
  return rule(value ? value.get() : Py_None);
}

// Looks the value up by its text form, so a number is compared as its digits and null as "None". A
// caller that wants null to mean no value must test for it first.
PyObject* enum_member(const py::ModuleAttribute& enumeration, PyObject* value) {
  Ref text(text_form(value));
  if (!text) return nullptr;
  if (PyObject* found = enum_member_by_value(enumeration, text.get())) return found;
  // A null result has two meanings: an exception ends the conversion here, while no exception
  // means that the text matched no member.
  if (PyErr_Occurred()) return nullptr;
  // Not a value: the enumeration's own lookup raises its ValueError.
  Ref cls = enumeration.get();
  return cls ? PyObject_CallOneArg(cls.get(), text.get()) : nullptr;
}

// Absent gives UNKNOWN, but an explicit null is looked up as the text "None" like any other value.
PyObject* status_member(const Model& m, PyObject* object) {
  bool failed = false;
  Ref value = member(object, m.names.status, failed);
  if (failed) return nullptr;
  return value ? enum_member(m.status, value.get()) : unknown_status(m);
}

// Visits the (key, value) pairs of a dict in order, each held by a snapshot of the items,
// so interpreter code run by the visit cannot free them or disturb the walk. `visit`
// returns false on failure (exception set).
template <class Visit>
bool for_each_item(PyObject* dict, Visit&& visit) {
  Ref items(PyDict_Items(dict));
  if (!items) return false;
  for (Py_ssize_t i = 0; i < PyList_GET_SIZE(items.get()); ++i) {
    PyObject* pair = PyList_GET_ITEM(items.get(), i);
    if (!visit(PyTuple_GET_ITEM(pair, 0), PyTuple_GET_ITEM(pair, 1))) return false;
  }
  return true;
}

// The same for the elements of a list, held by a copy of the list.
template <class Visit>
bool for_each_element(PyObject* list, Visit&& visit) {
  Ref copy(PySequence_List(list));
  if (!copy) return false;
  for (Py_ssize_t i = 0; i < PyList_GET_SIZE(copy.get()); ++i)
    if (!visit(i, PyList_GET_ITEM(copy.get(), i))) return false;
  return true;
}

// Returns the same borrowed pointer, not a new reference, so callers use it as a test and must not
// release it. Null means that the TypeError is already set.
PyObject* checked_object(PyObject* value) {
  if (!PyDict_Check(value)) return type_error("JSON object", value);
  return value;
}

// An absent meta still yields a Meta record, with None in seven fields and an empty extensions
// dict. An explicit null is not an object and raises TypeError.
PyObject* meta_member(const Model& m, PyObject* object) {
  bool failed = false;
  Ref value = member(object, m.names.meta, failed);
  if (failed) return nullptr;
  if (!value) {
    std::array<PyObject*, 8> values{};
    for (size_t i = 0; i < 7; ++i) values[i] = Py_NewRef(Py_None);
    // A failed allocation needs no test here, because build() checks every slot for null before it
    // calls the class.
    values[7] = PyDict_New();
    return build(m.meta, values);
  }
  if (!checked_object(value.get())) return nullptr;
  return parse_meta(value.get());
}

// Absent gives a new empty list; null or another type raises TypeError. One bad comment fails the
// whole list.
PyObject* comments_member(const Model& m, PyObject* object) {
  bool failed = false;
  Ref value = member(object, m.names.comments, failed);
  if (failed) return nullptr;
  if (!value) return PyList_New(0);
  if (!PyList_Check(value.get())) return type_error("JSON list", value.get());
  // A strong copy of the items: converting one may run interpreter code.
  Ref items(PySequence_List(value.get()));
  if (!items) return nullptr;
  Py_ssize_t count = PyList_GET_SIZE(items.get());
  Ref out(PyList_New(count));
  if (!out) return nullptr;
  for (Py_ssize_t i = 0; i < count; ++i) {
    PyObject* item = PyList_GET_ITEM(items.get(), i);
    if (!checked_object(item)) return nullptr;
    PyObject* comment = parse_comment(item);
    if (!comment) return nullptr;
    // The list takes over the reference. If a later comment fails, the slots not yet filled are
    // null, which the list's release tolerates.
    PyList_SET_ITEM(out.get(), i, comment);
  }
  return out.release();
}

}  // namespace

PyObject* as_object(PyObject* value) {
  return checked_object(value) ? Py_NewRef(value) : nullptr;
}

PyObject* as_list(PyObject* value) {
  if (!PyList_Check(value)) return type_error("JSON list", value);
  return Py_NewRef(value);
}

// Keeps null as None, where text_form would make it the text "None". Other values become text, so
// 12 gives "12".
PyObject* optional_str(PyObject* value) {
  return value == Py_None ? Py_NewRef(Py_None) : text_form(value);
}

PyObject* optional_int(PyObject* value) {
  if (value == Py_None) return Py_NewRef(Py_None);
  // Tested before the integer case because bool is a subclass of int: true must become 1 and not
  // stay True.
  if (PyBool_Check(value)) return PyLong_FromLong(value == Py_True);
  if (PyLong_Check(value)) return Py_NewRef(value);
  // Parsed in base 10: "42" gives 42, and "4x" raises ValueError. A float reaches the TypeError
  // below, even a whole one such as 3.0.
  if (PyUnicode_Check(value)) return PyLong_FromUnicodeObject(value, 10);
  return type_error("int-compatible value", value);
}

// The fallback replaces only None. A 0 or false in the dump is converted normally and gives 0.
PyObject* int_or_default(PyObject* value, PyObject* fallback) {
  return value == Py_None ? Py_NewRef(fallback) : optional_int(value);
}

// Flattens values to text at one level: {"a": {"b": 1}} becomes {"a": "{'b': 1}"}, and a null
// value becomes "None". Null itself gives a new empty dict.
PyObject* str_dict(PyObject* value) {
  if (value == Py_None) return PyDict_New();
  if (!PyDict_Check(value)) return type_error("JSON object", value);
  Ref out(PyDict_New());
  if (!out) return nullptr;
  bool ok = for_each_item(value, [&](PyObject* key, PyObject* item) {
    Ref k(text_form(key));
    // The value stays empty when the key failed, so testing v alone covers both conversions.
    Ref v(k ? text_form(item) : nullptr);
    return v && PyDict_SetItem(out.get(), k.get(), v.get()) == 0;
  });
  return ok ? out.release() : nullptr;
}

// Null gives an empty tuple, and ["de", 5] gives ("de", "5"). The tuple takes over each text's
// reference.
PyObject* str_tuple(PyObject* value) {
  if (value == Py_None) return PyTuple_New(0);
  if (!PyList_Check(value)) return type_error("JSON list", value);
  Ref out(PyTuple_New(PyList_GET_SIZE(value)));
  if (!out) return nullptr;
  bool ok = for_each_element(value, [&](Py_ssize_t i, PyObject* element) {
    PyObject* text = text_form(element);
    if (text && i < PyTuple_GET_SIZE(out.get())) PyTuple_SET_ITEM(out.get(), i, text);
    return text != nullptr;
  });
  return ok ? out.release() : nullptr;
}

// Member name and conversion rule of one field, in the record's field order.
using MemberRule = std::pair<PyObject*, PyObject* (*)(PyObject*)>;

// Reads the members with their rules in field order and builds the record; the first
// failure stops the reading, so errors are reported in field order.
template <std::size_t N>
PyObject* build_from_members(PyObject* raw, const RecordClass& record,
                             const std::array<MemberRule, N>& rules) {
  // Starts as all nulls, so leaving the loop early marks the record as incomplete for build().
  std::array<PyObject*, N> v{};
  for (std::size_t i = 0; i < N; ++i) {
    v[i] = apply(raw, rules[i].first, rules[i].second);
    if (!v[i]) break;
  }
  return build(record, v);
}

// Null or absent means no origin and gives None, while {} gives an Origin with three None fields
// and empty extensions.
PyObject* parse_origin(PyObject* raw) {
  if (raw == Py_None) return Py_NewRef(Py_None);
  if (!checked_object(raw)) return nullptr;
  const Model* m = model();
  if (!m) return nullptr;
  const Names& n = m->names;
  return build_from_members<4>(raw, m->origin,
                               {{{n.system, optional_str},
                                 {n.project, optional_str},
                                 {n.creator_id, optional_str},
                                 {n.extensions, str_dict}}});
}

// The three members are kept as optional text. Nothing here checks that unit_id names a unit of
// the document.
PyObject* parse_adjacent_context(PyObject* raw) {
  if (raw == Py_None) return Py_NewRef(Py_None);
  if (!checked_object(raw)) return nullptr;
  const Model* m = model();
  if (!m) return nullptr;
  const Names& n = m->names;
  return build_from_members<4>(raw, m->adjacent_context,
                               {{{n.unit_id, optional_str},
                                 {n.source, optional_str},
                                 {n.target, optional_str},
                                 {n.extensions, str_dict}}});
}

// Absent numbers stay None rather than 0, so a missing max_length differs from a limit of 0. A
// count written as "3" is read as 3.
PyObject* parse_meta(PyObject* raw) {
  const Model* m = model();
  if (!m) return nullptr;
  const Names& n = m->names;
  return build_from_members<8>(raw, m->meta,
                               {{{n.usage_count, optional_int},
                                 {n.last_used, optional_str},
                                 {n.first_used, optional_str},
                                 {n.created, optional_str},
                                 {n.updated, optional_str},
                                 {n.max_length, optional_int},
                                 {n.min_length, optional_int},
                                 {n.extensions, str_dict}}});
}

// Each step runs only if the slot before it was filled, so the first error is the one reported and
// no interpreter call is made with an exception pending. A null context becomes "None", while a
// null timestamp stays None.
PyObject* parse_comment(PyObject* raw) {
  const Model* m = model();
  if (!m) return nullptr;
  const Names& n = m->names;
  std::array<PyObject*, 5> v{};
  v[0] = text_member(raw, n.context, n.empty_text);
  if (v[0]) v[1] = apply(raw, n.timestamp, optional_str);
  if (v[1]) v[2] = apply(raw, n.origin, parse_origin);
  if (v[2]) v[3] = apply(raw, n.context_key, optional_str);
  if (v[3]) v[4] = apply(raw, n.extensions, str_dict);
  return build(m->comment, v);
}

PyObject* parse_plural(PyObject* raw) {
  if (raw == Py_None) return Py_NewRef(Py_None);
  if (!checked_object(raw)) return nullptr;
  const Model* m = model();
  if (!m) return nullptr;
  const Names& n = m->names;
  // The category is fetched first but converted after variant and count, so a missing
  // variant is reported before an unknown category.
  bool failed = false;
  Ref category = member(raw, n.category, failed);
  if (failed) return nullptr;
  std::array<PyObject*, 4> v{};
  Ref variant = required(raw, n.variant);
  v[0] = variant ? text_form(variant.get()) : nullptr;
  if (v[0]) v[1] = apply(raw, n.count, optional_int);
  if (v[1]) {
    // Null is caught before the enumeration lookup, which would otherwise search for the text
    // "None".
    v[2] = !category || category.get() == Py_None ? Py_NewRef(Py_None)
                                                  : enum_member(m->category, category.get());
  }
  if (v[2]) v[3] = apply(raw, n.extensions, str_dict);
  return build(m->plural, v);
}

// Only id and type are required. With just these two, attributes is an empty dict, attribute_data
// an empty text, position and order are 0, and the last three fields are None.
PyObject* parse_tie_data(PyObject* raw) {
  const Model* m = model();
  if (!m) return nullptr;
  const Names& n = m->names;
  std::array<PyObject*, 9> v{};
  Ref id = required(raw, n.id);
  v[0] = id ? text_form(id.get()) : nullptr;
  if (v[0]) {
    Ref type = required(raw, n.type);
    v[1] = type ? enum_member(m->tie_type, type.get()) : nullptr;
  }
  if (v[1]) v[2] = apply(raw, n.attributes, str_dict);
  if (v[2]) v[3] = text_member(raw, n.attribute_data, n.empty_text);
  // These rules capture the shared zero, which a plain function pointer in MemberRule cannot do,
  // so this record is filled step by step instead of through build_from_members.
  if (v[3]) v[4] = apply(raw, n.position, [&](PyObject* x) { return int_or_default(x, n.zero); });
  if (v[4]) v[5] = apply(raw, n.order, [&](PyObject* x) { return int_or_default(x, n.zero); });
  if (v[5]) v[6] = apply(raw, n.pair_id, optional_str);
  if (v[6]) v[7] = apply(raw, n.original_name, optional_str);
  if (v[7]) v[8] = apply(raw, n.original_text, optional_str);
  return build(m->tie_data, v);
}

// Tests truth before type, so null, false, 0, an empty text and an empty list all give an empty
// dict. A non-empty list still raises TypeError. str_dict is stricter and lets only null stand for
// empty.
PyObject* parse_tag_map(PyObject* raw) {
  int truth = PyObject_IsTrue(raw);
  if (truth < 0) return nullptr;
  if (!truth) return PyDict_New();
  if (!checked_object(raw)) return nullptr;
  Ref out(PyDict_New());
  if (!out) return nullptr;
  bool ok = for_each_item(raw, [&](PyObject* key, PyObject* entry) {
    Ref reference(text_form(key));
    if (!reference || !checked_object(entry)) return false;
    // An entry that fails ends the walk, and the partly filled dict is released with its records.
    Ref tie(parse_tie_data(entry));
    return tie && PyDict_SetItem(out.get(), reference.get(), tie.get()) == 0;
  });
  return ok ? out.release() : nullptr;
}

// Has the same leniency as parse_tag_map: any value that counts as false gives an empty list, even
// an empty object.
PyObject* parse_parts(PyObject* raw) {
  int truth = PyObject_IsTrue(raw);
  if (truth < 0) return nullptr;
  if (!truth) return PyList_New(0);
  if (!PyList_Check(raw)) return type_error("JSON list", raw);
  const Model* m = model();
  if (!m) return nullptr;
  const Names& n = m->names;
  Ref out(PyList_New(0));
  if (!out) return nullptr;
  bool ok = for_each_element(raw, [&](Py_ssize_t, PyObject* element) {
    if (!checked_object(element)) return false;
    bool failed = false;
    Ref ref = member(element, n.ref, failed);
    if (failed) return false;
    Ref part;
    // The presence of ref decides the kind of part, whatever its value: {"ref": 1, "value": "x"}
    // becomes a CodePart with "1", and a null ref becomes "None". Without ref the element is a
    // TextPart, with empty text if value is absent too.
    if (ref) {
      // A failed conversion may go in as null, since build() then calls nothing and returns null.
      std::array<PyObject*, 1> v{text_form(ref.get())};
      part = Ref(build(m->code_part, v));
    } else {
      std::array<PyObject*, 1> v{text_member(element, n.value, n.empty_text)};
      part = Ref(build(m->text_part, v));
    }
    return part && PyList_Append(out.get(), part.get()) == 0;
  });
  return ok ? out.release() : nullptr;
}

// Null gives None, but {} gives a Tags record with two empty maps and two empty lists.
PyObject* parse_tags(PyObject* raw) {
  if (raw == Py_None) return Py_NewRef(Py_None);
  if (!checked_object(raw)) return nullptr;
  const Model* m = model();
  if (!m) return nullptr;
  const Names& n = m->names;
  return build_from_members<4>(raw, m->tags,
                               {{{n.source_tag_map, parse_tag_map},
                                 {n.target_tag_map, parse_tag_map},
                                 {n.source_parts, parse_parts},
                                 {n.target_parts, parse_parts}}});
}

PyObject* parse_target_tags(PyObject* raw) {
  if (raw == Py_None) return Py_NewRef(Py_None);
  if (!checked_object(raw)) return nullptr;
  const Model* m = model();
  if (!m) return nullptr;
  const Names& n = m->names;
  return build_from_members<2>(raw, m->target_tags,
                               {{{n.tag_map, parse_tag_map}, {n.parts, parse_parts}}});
}

// Status, meta and comments take the whole object rather than one member, because their helpers
// must see whether the key is there. Text may be null, unlike the source of a unit, which always
// becomes text.
PyObject* parse_target_data(PyObject* raw) {
  const Model* m = model();
  if (!m) return nullptr;
  const Names& n = m->names;
  std::array<PyObject*, 7> v{};
  v[0] = apply(raw, n.text, optional_str);
  if (v[0]) v[1] = status_member(*m, raw);
  if (v[1]) v[2] = apply(raw, n.tags, parse_target_tags);
  if (v[2]) v[3] = apply(raw, n.plural, parse_plural);
  if (v[3]) v[4] = meta_member(*m, raw);
  if (v[4]) v[5] = comments_member(*m, raw);
  if (v[5]) v[6] = apply(raw, n.extensions, str_dict);
  return build(m->target_data, v);
}

PyObject* parse_targets(PyObject* raw) {
  if (raw == Py_None) return PyDict_New();
  if (!checked_object(raw)) return nullptr;
  Ref out(PyDict_New());
  if (!out) return nullptr;
  bool ok = for_each_item(raw, [&](PyObject* locale, PyObject* target) {
    if (!checked_object(target)) return false;
    Ref record(parse_target_data(target));
    // The locale key is stored as it came, without the text conversion that unit ids and tag
    // references get.
    return record && PyDict_SetItem(out.get(), locale, record.get()) == 0;
  });
  return ok ? out.release() : nullptr;
}

// The slots follow the field order of Data, which also fixes the order of errors: a unit with no
// source and an unknown status reports the missing source. Meta is read before status here, the
// reverse of parse_target_data.
PyObject* parse_data(PyObject* raw) {
  const Model* m = model();
  if (!m) return nullptr;
  const Names& n = m->names;
  std::array<PyObject*, 11> v{};
  // A unit without source raises KeyError, but a null source passes and becomes the text "None".
  Ref source = required(raw, n.source);
  v[0] = source ? text_form(source.get()) : nullptr;
  if (v[0]) v[1] = apply(raw, n.target, optional_str);
  if (v[1]) v[2] = apply(raw, n.targets, parse_targets);
  if (v[2]) v[3] = apply(raw, n.plural, parse_plural);
  if (v[3]) v[4] = apply(raw, n.tags, parse_tags);
  if (v[4]) v[5] = meta_member(*m, raw);
  if (v[5]) v[6] = status_member(*m, raw);
  if (v[6]) v[7] = comments_member(*m, raw);
  if (v[7]) v[8] = apply(raw, n.previous_context, parse_adjacent_context);
  if (v[8]) v[9] = apply(raw, n.next_context, parse_adjacent_context);
  if (v[9]) v[10] = apply(raw, n.extensions, str_dict);
  return build(m->data, v);
}

// The type of data is checked before anything else, so a data member that is a list is reported
// even if source_locale is missing too. Its units are converted only after both locales have been
// read.
PyObject* parse_base(PyObject* raw) {
  const Model* m = model();
  if (!m) return nullptr;
  const Names& n = m->names;
  bool failed = false;
  Ref data = member(raw, n.data, failed);
  // An absent data is allowed and gives no units; a null one fails the object check.
  if (failed || (data && !checked_object(data.get()))) return nullptr;
  std::array<PyObject*, 11> v{};
  Ref source_locale = required(raw, n.source_locale);
  v[0] = source_locale ? text_form(source_locale.get()) : nullptr;
  if (v[0]) v[1] = apply(raw, n.target_locale, optional_str);
  if (v[1]) {
    Ref units(PyDict_New());
    // Units keep the order of the dump. The first one that fails ends the walk, and no document is
    // built from the units before it.
    bool ok = units && (!data || for_each_item(data.get(), [&](PyObject* key, PyObject* unit) {
                Ref id(text_form(key));
                // The record stays empty if the id failed, the unit is not an object or its
                // parsing failed, so one test covers all three.
                Ref record(id && checked_object(unit) ? parse_data(unit) : nullptr);
                return record && PyDict_SetItem(units.get(), id.get(), record.get()) == 0;
              }));
    v[2] = ok ? units.release() : nullptr;
  }
  if (v[2]) v[3] = apply(raw, n.target_locales, str_tuple);
  // An absent version is read as "0.1". A number is accepted as its text, so 0.2 gives "0.2".
  if (v[3]) v[4] = text_member(raw, n.format_version, n.default_version);
  if (v[4]) v[5] = text_member(raw, n.export_origin, n.empty_text);
  if (v[5]) v[6] = text_member(raw, n.export_timestamp, n.empty_text);
  if (v[6]) v[7] = apply(raw, n.source_language, optional_str);
  if (v[7]) v[8] = apply(raw, n.target_language, optional_str);
  if (v[8]) v[9] = apply(raw, n.target_languages, str_tuple);
  if (v[9]) v[10] = apply(raw, n.extensions, str_dict);
  return build(m->base, v);
}

}  // namespace pavix::io::dump
