/*
 * Builds Python records from a parsed JSON tree by walking it from the top down. Each record
 * reader fills an array of owned field values in a fixed order and passes it to built(), which
 * calls the record class with them as keyword arguments; nested records are made first and become
 * values of the outer one. Two internal exceptions carry the ways to stop: Declined for input
 * outside the covered shapes, PythonFailed when the interpreter has raised. read_or_decline turns
 * both into null, and the caller tells them apart by whether a Python exception is pending.
 */
#include "bindings/io/dump_tree_records.hpp"

#include <string>

#include "bindings/io/dump_model.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/text.hpp"
#include "pavix/py/unit_map.hpp"

namespace pavix::io::dump {
namespace {

using py::Ref;

struct Declined {};      // the fast road does not cover this input
struct PythonFailed {};  // an interpreter exception is set

// The keyword values of one record; whatever was made is released however the reading ends.
template <size_t N>
struct Values {
  // Starts as all nulls, so when a reader throws halfway the destructor skips the slots not yet
  // filled.
  std::array<PyObject*, N> items{};
  // A slot takes an owned reference and is meant to be filled once: assigning again would not
  // release the earlier value.
  PyObject*& operator[](size_t i) { return items[i]; }
  ~Values() {
    for (PyObject* item : items) Py_XDECREF(item);
  }
};

// Keeps references to the tree and the model, so both must outlive it. In the readers below a
// pointer parameter may be null and then means an absent member, while a reference means the node
// exists.
class TreeReader {
 public:
  TreeReader(const JsonTree& tree, const Model& model) : tree_(tree), m_(model), n_(model.names) {}

  // The slot numbers follow the order of the field names stored with the record class, so a
  // changed field order there has to be repeated here; the same holds for the other record
  // readers.
  PyObject* base(const JsonNode& document) {
    need_object(document);
    const JsonNode* data = member(document, "data");
    // An absent "data" gives an empty unit map, but a null or an array there declines.
    if (data) need_object(*data);
    Values<11> v;
    v[0] = text(required(document, "source_locale")).release();
    v[1] = optional_text(member(document, "target_locale")).release();
    Ref units(check(pavix::py::new_unit_map()));
    for (size_t i = 0; data && i < data->length; ++i) {
      Ref id = text(tree_.key(*data, i));
      Ref unit(unit_data(tree_.value(*data, i)));
      // The dict takes its own references, and the two Refs drop theirs at the end of the turn. A
      // repeated unit id replaces the earlier unit but keeps its place in the order.
      if (PyDict_SetItem(units.get(), id.get(), unit.get()) < 0) throw PythonFailed{};
    }
    v[2] = units.release();
    v[3] = text_tuple(member(document, "target_locales")).release();
    v[4] = text_or(member(document, "format_version"), n_.default_version).release();
    v[5] = text_or(member(document, "export_origin"), n_.empty_text).release();
    v[6] = text_or(member(document, "export_timestamp"), n_.empty_text).release();
    v[7] = optional_text(member(document, "source_language")).release();
    v[8] = optional_text(member(document, "target_language")).release();
    v[9] = text_tuple(member(document, "target_languages")).release();
    v[10] = text_dict(member(document, "extensions")).release();
    return built(m_.base, v);
  }

  // Reads a unit both inside a whole document and on its own for the streaming iterator. Of the
  // members only "source" must be present.
  PyObject* unit_data(const JsonNode& unit) {
    need_object(unit);
    Values<11> v;
    v[0] = text(required(unit, "source")).release();
    v[1] = optional_text(member(unit, "target")).release();
    v[2] = targets(member(unit, "targets")).release();
    v[3] = plural(member(unit, "plural")).release();
    v[4] = tags(member(unit, "tags")).release();
    v[5] = meta(member(unit, "meta")).release();
    v[6] = status(member(unit, "status")).release();
    v[7] = comments(member(unit, "comments")).release();
    v[8] = adjacent(member(unit, "previous_context")).release();
    v[9] = adjacent(member(unit, "next_context")).release();
    v[10] = text_dict(member(unit, "extensions")).release();
    return built(m_.data, v);
  }

 private:
  // For calls that set a Python exception when they return null; a null with none set would look
  // like a decline to the caller.
  static PyObject* check(PyObject* value) {
    if (!value) throw PythonFailed{};
    return value;
  }

  static void need_object(const JsonNode& node) {
    if (node.kind != JsonNode::object) throw Declined{};
  }

  const JsonNode* member(const JsonNode& object, std::string_view name) const {
    return tree_.member(object, name);
  }

  // An absent member declines instead of raising, which leaves the exact error to the full rules.
  const JsonNode& required(const JsonNode& object, std::string_view name) const {
    const JsonNode* value = member(object, name);
    if (!value) throw Declined{};
    return *value;
  }

  // Passes zero positional arguments and takes the names from the field tuple, so N must equal
  // that tuple's length and slot i belongs to name i. The call only borrows the values; the
  // caller's Values releases them afterwards.
  template <size_t N>
  static PyObject* built(const RecordClass& record, Values<N>& values) {
    Ref cls(check(record.cls.get().release()));
    return check(PyObject_Vectorcall(cls.get(), values.items.data(), 0, record.fields.tuple()));
  }

  // Gives text for scalars too, spelled as Python's str() would: true becomes "True" and 42
  // becomes "42". Null becomes the model's none_text, a str and not None. The remaining kinds
  // decline.
  Ref text(const JsonNode& node) const {
    switch (node.kind) {
      case JsonNode::string: {
        return Ref(check(pavix::py::new_str_keeping_surrogates(tree_.text(node))));
      }
      case JsonNode::null:
        return Ref::borrow(n_.none_text);
      case JsonNode::boolean:
        return Ref(check(PyUnicode_FromString(node.truth ? "True" : "False")));
      case JsonNode::integer:
        return Ref(check(PyUnicode_FromString(std::to_string(node.number).c_str())));
      default:
        throw Declined{};
    }
  }

  // The fallback covers an absent member only; an explicit null goes through text() and becomes
  // none_text. optional_text differs in giving None for both.
  Ref text_or(const JsonNode* node, PyObject* fallback) const {
    return node ? text(*node) : Ref::borrow(fallback);
  }

  Ref optional_text(const JsonNode* node) const {
    if (!node || node->kind == JsonNode::null) return Ref::borrow(Py_None);
    return text(*node);
  }

  // Here null counts as absent, so "position": null yields the fallback. A boolean is taken as a
  // number, true as 1, and a string such as "3" declines.
  static Ref optional_integer(const JsonNode* node, PyObject* fallback) {
    if (!node || node->kind == JsonNode::null) return Ref::borrow(fallback);
    if (node->kind == JsonNode::integer) return Ref(check(PyLong_FromLongLong(node->number)));
    if (node->kind == JsonNode::boolean) return Ref(check(PyLong_FromLong(node->truth)));
    throw Declined{};
  }

  // Makes a new dict on each call, also for an absent or null member, so records do not share one
  // that could be changed later. With a repeated key the last value stays.
  Ref text_dict(const JsonNode* node) const {
    Ref out(check(PyDict_New()));
    if (!node || node->kind == JsonNode::null) return out;
    need_object(*node);
    for (size_t i = 0; i < node->length; ++i) {
      Ref key = text(tree_.key(*node, i));
      Ref value = text(tree_.value(*node, i));
      if (PyDict_SetItem(out.get(), key.get(), value.get()) < 0) throw PythonFailed{};
    }
    return out;
  }

  Ref text_tuple(const JsonNode* node) const {
    if (!node || node->kind == JsonNode::null) return Ref(check(PyTuple_New(0)));
    if (node->kind != JsonNode::array) throw Declined{};
    // Allocated at full length and filled in place. SET_ITEM takes over the reference, and if an
    // element declines midway, the tuple is released with its remaining slots still null, which
    // Python allows.
    Ref out(check(PyTuple_New(node->length)));
    for (size_t i = 0; i < node->length; ++i)
      PyTuple_SET_ITEM(out.get(), i, text(tree_.element(*node, i)).release());
    return out;
  }

  // Only a string can name a member, although text() would also convert numbers and booleans.
  Ref enum_member(const py::ModuleAttribute& enumeration, const JsonNode& node) const {
    if (node.kind != JsonNode::string) throw Declined{};
    Ref value = text(node);
    Ref found(enum_member_by_value(enumeration, value.get()));
    if (!found) {
      // A failed lookup has two meanings: with an exception pending the interpreter failed,
      // without one the value is unknown and the input is declined.
      if (PyErr_Occurred()) throw PythonFailed{};
      throw Declined{};
    }
    return found;
  }

  // Absent means the unknown status, while an explicit null reaches enum_member and declines
  // because it is no string.
  Ref status(const JsonNode* node) const {
    return node ? enum_member(m_.status, *node) : Ref(check(unknown_status(m_)));
  }

  Ref meta(const JsonNode* node) const {
    Values<8> v;
    // An absent "meta" gives the same record as an empty object, seven None fields and an empty
    // dict, without the lookups. A null is not treated as absent and declines.
    if (!node) {
      // Each slot needs its own reference to None, since Values releases every slot separately.
      for (size_t i = 0; i < 7; ++i) v[i] = Py_NewRef(Py_None);
      v[7] = check(PyDict_New());
      return Ref(built(m_.meta, v));
    }
    need_object(*node);
    v[0] = optional_integer(member(*node, "usage_count"), Py_None).release();
    v[1] = optional_text(member(*node, "last_used")).release();
    v[2] = optional_text(member(*node, "first_used")).release();
    v[3] = optional_text(member(*node, "created")).release();
    v[4] = optional_text(member(*node, "updated")).release();
    v[5] = optional_integer(member(*node, "max_length"), Py_None).release();
    v[6] = optional_integer(member(*node, "min_length"), Py_None).release();
    v[7] = text_dict(member(*node, "extensions")).release();
    return Ref(built(m_.meta, v));
  }

  // Absent or null gives None, whereas {} gives a record whose fields are None plus an empty
  // extensions dict. adjacent() draws the same line.
  Ref origin(const JsonNode* node) const {
    if (!node || node->kind == JsonNode::null) return Ref::borrow(Py_None);
    need_object(*node);
    Values<4> v;
    v[0] = optional_text(member(*node, "system")).release();
    v[1] = optional_text(member(*node, "project")).release();
    v[2] = optional_text(member(*node, "creator_id")).release();
    v[3] = text_dict(member(*node, "extensions")).release();
    return Ref(built(m_.origin, v));
  }

  Ref adjacent(const JsonNode* node) const {
    if (!node || node->kind == JsonNode::null) return Ref::borrow(Py_None);
    need_object(*node);
    Values<4> v;
    v[0] = optional_text(member(*node, "unit_id")).release();
    v[1] = optional_text(member(*node, "source")).release();
    v[2] = optional_text(member(*node, "target")).release();
    v[3] = text_dict(member(*node, "extensions")).release();
    return Ref(built(m_.adjacent_context, v));
  }

  Ref comments(const JsonNode* node) const {
    // Unlike most optional members here, a null "comments" declines; only an absent one gives the
    // empty list.
    if (!node) return Ref(check(PyList_New(0)));
    if (node->kind != JsonNode::array) throw Declined{};
    Ref out(check(PyList_New(node->length)));
    for (size_t i = 0; i < node->length; ++i) {
      const JsonNode& item = tree_.element(*node, i);
      need_object(item);
      // Declared inside the loop so that each comment's values are released before the next is
      // read.
      Values<5> v;
      v[0] = text_or(member(item, "context"), n_.empty_text).release();
      v[1] = optional_text(member(item, "timestamp")).release();
      v[2] = origin(member(item, "origin")).release();
      v[3] = optional_text(member(item, "context_key")).release();
      v[4] = text_dict(member(item, "extensions")).release();
      PyList_SET_ITEM(out.get(), i, built(m_.comment, v));
    }
    return out;
  }

  Ref plural(const JsonNode* node) const {
    if (!node || node->kind == JsonNode::null) return Ref::borrow(Py_None);
    need_object(*node);
    const JsonNode* category = member(*node, "category");
    Values<4> v;
    v[0] = text(required(*node, "variant")).release();
    v[1] = optional_integer(member(*node, "count"), Py_None).release();
    // Null and absent both mean no category. A value that is given must be a known one, otherwise
    // the whole unit is declined.
    v[2] = (!category || category->kind == JsonNode::null ? Ref::borrow(Py_None)
                                                          : enum_member(m_.category, *category))
               .release();
    v[3] = text_dict(member(*node, "extensions")).release();
    return Ref(built(m_.plural, v));
  }

  // "id" and "type" are required. "position" and "order" become zero when absent or null, while
  // "attribute_data" becomes empty text only when absent.
  Ref tie(const JsonNode& node) const {
    need_object(node);
    Values<9> v;
    v[0] = text(required(node, "id")).release();
    v[1] = enum_member(m_.tie_type, required(node, "type")).release();
    v[2] = text_dict(member(node, "attributes")).release();
    v[3] = text_or(member(node, "attribute_data"), n_.empty_text).release();
    v[4] = optional_integer(member(node, "position"), n_.zero).release();
    v[5] = optional_integer(member(node, "order"), n_.zero).release();
    v[6] = optional_text(member(node, "pair_id")).release();
    v[7] = optional_text(member(node, "original_name")).release();
    v[8] = optional_text(member(node, "original_text")).release();
    return Ref(built(m_.tie_data, v));
  }

  Ref tag_map(const JsonNode* node) const {
    Ref out(check(PyDict_New()));
    // The is_false test comes before need_object, so a value it accepts gives an empty map even
    // when that value is no object.
    if (!node || JsonTree::is_false(*node)) return out;
    need_object(*node);
    for (size_t i = 0; i < node->length; ++i) {
      Ref key = text(tree_.key(*node, i));
      Ref entry = tie(tree_.value(*node, i));
      if (PyDict_SetItem(out.get(), key.get(), entry.get()) < 0) throw PythonFailed{};
    }
    return out;
  }

  Ref parts(const JsonNode* node) const {
    if (!node || JsonTree::is_false(*node)) return Ref(check(PyList_New(0)));
    if (node->kind != JsonNode::array) throw Declined{};
    Ref out(check(PyList_New(node->length)));
    for (size_t i = 0; i < node->length; ++i) {
      const JsonNode& part = tree_.element(*node, i);
      need_object(part);
      Values<1> v;
      // The presence of "ref" alone chooses the record: {"ref":"1"} is a code part with "1",
      // {"value":"a"} a text part with "a", and {} a text part with empty text. If both are
      // present, "value" is ignored.
      if (const JsonNode* ref = member(part, "ref")) {
        v[0] = text(*ref).release();
        PyList_SET_ITEM(out.get(), i, built(m_.code_part, v));
      } else {
        v[0] = text_or(member(part, "value"), n_.empty_text).release();
        PyList_SET_ITEM(out.get(), i, built(m_.text_part, v));
      }
    }
    return out;
  }

  Ref tags(const JsonNode* node) const {
    // No tags at all is None, which differs from an empty object: that gives a record with empty
    // maps and lists.
    if (!node || node->kind == JsonNode::null) return Ref::borrow(Py_None);
    need_object(*node);
    Values<4> v;
    v[0] = tag_map(member(*node, "source_tag_map")).release();
    v[1] = tag_map(member(*node, "target_tag_map")).release();
    v[2] = parts(member(*node, "source_parts")).release();
    v[3] = parts(member(*node, "target_parts")).release();
    return Ref(built(m_.tags, v));
  }

  Ref target_tags(const JsonNode* node) const {
    if (!node || node->kind == JsonNode::null) return Ref::borrow(Py_None);
    need_object(*node);
    Values<2> v;
    v[0] = tag_map(member(*node, "tag_map")).release();
    v[1] = parts(member(*node, "parts")).release();
    return Ref(built(m_.target_tags, v));
  }

  // Uses the same status, plural, meta and comments readers as a unit, so their rules on null and
  // absent members apply here too. The text is optional, unlike a unit's source.
  Ref target(const JsonNode& node) const {
    need_object(node);
    Values<7> v;
    v[0] = optional_text(member(node, "text")).release();
    v[1] = status(member(node, "status")).release();
    v[2] = target_tags(member(node, "tags")).release();
    v[3] = plural(member(node, "plural")).release();
    v[4] = meta(member(node, "meta")).release();
    v[5] = comments(member(node, "comments")).release();
    v[6] = text_dict(member(node, "extensions")).release();
    return Ref(built(m_.target_data, v));
  }

  // Maps locale to target record. One target that declines makes the whole unit decline, and the
  // partly filled dict is released on the way out.
  Ref targets(const JsonNode* node) const {
    Ref out(check(PyDict_New()));
    if (!node || node->kind == JsonNode::null) return out;
    need_object(*node);
    for (size_t i = 0; i < node->length; ++i) {
      Ref locale = text(tree_.key(*node, i));
      Ref record = target(tree_.value(*node, i));
      if (PyDict_SetItem(out.get(), locale.get(), record.get()) < 0) throw PythonFailed{};
    }
    return out;
  }

  const JsonTree& tree_;
  const Model& m_;
  const Names& n_;
};

// By the time a handler runs, unwinding has released the partly built records. A pending Python
// exception is left in place as the only mark of a real failure; other C++ exceptions pass
// through.
template <class Read>
PyObject* read_or_decline(Read&& read) {
  const Model* m = model();
  if (!m) return nullptr;
  try {
    return read(*m);
  } catch (const Declined&) {
    return nullptr;
  } catch (const PythonFailed&) {
    return nullptr;
  }
}

}  // namespace

PyObject* tree_base(const JsonTree& tree, const JsonNode& document) {
  return read_or_decline([&](const Model& m) { return TreeReader(tree, m).base(document); });
}

// The node may be the root of its own tree, as in streaming, or any unit object within a larger
// one.
PyObject* tree_data(const JsonTree& tree, const JsonNode& unit) {
  return read_or_decline([&](const Model& m) { return TreeReader(tree, m).unit_data(unit); });
}

}  // namespace pavix::io::dump
