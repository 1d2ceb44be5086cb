/*
 * Decides when two units become one and folds the second into the first. insert_or_merge settles a
 * repeated id, while IdentityIndex settles copies that share an identity whatever their ids:
 * merge_identity gives the key, can_merge_targets tests the earlier copies noted under it, and
 * merge_data does the folding. The index holds unit ids, not units, so after merge_or_register
 * returns false the caller must store the unit under its id, where later copies will look for it.
 * Pending Python errors are thrown as C++ exceptions.
 */
#include "bindings/importers/unit_merge.hpp"

#include "pavix/py/argument_checks.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/named_attribute.hpp"
#include "pavix/py/record.hpp"
#include "pavix/py/record_field.hpp"

namespace pavix::importers::bindings {
namespace {

using pavix::py::attribute;
using pavix::py::checked;
using pavix::py::dict_lookup;
using pavix::py::interned_name;
using pavix::py::set_attribute;

// The type is checked here because callers hand the result straight to dict calls, and
// PyDict_GET_SIZE makes no check of its own.
nb::object dict_attribute(nb::handle object, PyObject* name) {
  nb::object value = attribute(object, name);
  pavix::py::expect_dict(value);
  return value;
}

// The extensions of a unit, only to be read: from the record's storage when the unit is the
// package's own Data (extensions not made yet read as an empty dict), so that reading them
// neither makes a dict nor hands one out, and a unit left out of the cycle collector stays
// out; by attribute for any other object.
nb::object extensions_to_read(nb::handle data) {
  static const record::NativeFields fields("Data", {"extensions"});
  static PyObject* const empty = PyDict_New();  // never changed, never released
  static const pavix::py::RecordField field("extensions", fields, 0, empty);
  if (!empty) pavix::py::throw_pending();
  nb::object value = nb::steal(field.read(data.ptr()).release());
  pavix::py::expect_dict(value);
  return value;
}

struct Names {
  PyObject* source = interned_name("source");
  PyObject* target = interned_name("target");
  PyObject* targets = interned_name("targets");
  PyObject* tags = interned_name("tags");
  PyObject* comments = interned_name("comments");
  PyObject* extensions = interned_name("extensions");
  PyObject* unit_id = interned_name("unit_id");
  PyObject* segment_id = interned_name("segment_id");
  PyObject* resource = interned_name("resource");
  PyObject* resource_index = interned_name("resource_index");
  PyObject* colon = interned_name(":");
  PyObject* empty = interned_name("");
};

const Names& names() {
  static const Names* const all = new Names();  // never released, as the interned names
  return *all;
}

// The str under `key` in `extensions`, or the empty text when absent.
nb::object extension_text(nb::handle extensions, PyObject* key) {
  nb::object value = dict_lookup(extensions, key);
  if (!value.is_valid()) return nb::borrow(names().empty);
  pavix::py::expect_str(value);
  return value;
}

// A value that is not a str counts as not empty, so merge_data leaves such a source in place.
bool empty_text(nb::handle value) {
  return PyUnicode_Check(value.ptr()) && PyUnicode_GET_LENGTH(value.ptr()) == 0;
}

Py_ssize_t length(nb::handle value) {
  const Py_ssize_t size = PyObject_Length(value.ptr());
  if (size < 0) pavix::py::throw_pending();
  return size;
}

}  // namespace

void merge_data(nb::handle existing, nb::handle incoming) {
  const Names& n = names();
  const nb::object incoming_source = attribute(incoming, n.source);
  if (empty_text(attribute(existing, n.source)) && !empty_text(incoming_source))
    set_attribute(existing, n.source, incoming_source);

  // The dict is changed in place and not set back on the unit. Targets {de: A} updated with {de:
  // B, fr: C} become {de: B, fr: C}.
  const nb::object targets = dict_attribute(existing, n.targets);
  if (PyDict_Update(targets.ptr(), dict_attribute(incoming, n.targets).ptr()) < 0)
    pavix::py::throw_pending();

  // Here None alone means missing: an empty text or empty container in `existing` is kept.
  for (PyObject* field : {n.target, n.tags}) {
    if (!attribute(existing, field).is_none()) continue;
    const nb::object value = attribute(incoming, field);
    if (!value.is_none()) set_attribute(existing, field, value);
  }

  // Comments are judged by length instead, so a None on the `existing` side raises TypeError.
  if (length(attribute(existing, n.comments)) == 0) {
    const nb::object comments = attribute(incoming, n.comments);
    if (length(comments) != 0) set_attribute(existing, n.comments, comments);
  }

  const nb::object extensions = dict_attribute(existing, n.extensions);
  if (PyDict_Update(extensions.ptr(), dict_attribute(incoming, n.extensions).ptr()) < 0)
    pavix::py::throw_pending();
}

nb::object merge_identity(nb::handle data) {
  const Names& n = names();
  const nb::object extensions = extensions_to_read(data);
  nb::object key = extension_text(extensions, n.unit_id);
  if (PyUnicode_GET_LENGTH(key.ptr()) == 0) return nb::none();
  // Presence is enough: the value of "resource_index" is not read and does not enter the identity.
  const int has_index = PyDict_Contains(extensions.ptr(), n.resource_index);
  if (has_index < 0) pavix::py::throw_pending();
  if (!has_index) return nb::none();
  const nb::object segment = extension_text(extensions, n.segment_id);
  // With unit_id "u1" and segment_id "s2" the key becomes "u1:s2"; without a segment it stays
  // "u1".
  if (PyUnicode_GET_LENGTH(segment.ptr()) != 0) {
    key = checked(PyUnicode_Concat(key.ptr(), n.colon));
    key = checked(PyUnicode_Concat(key.ptr(), segment.ptr()));
  }
  const nb::object resource = extension_text(extensions, n.resource);
  // With the source in the identity, copies whose source texts differ are kept apart.
  const nb::object source = attribute(data, n.source);
  return checked(PyTuple_Pack(3, resource.ptr(), key.ptr(), source.ptr()));
}

void insert_or_merge(nb::handle units, nb::handle unit_id, nb::handle data) {
  pavix::py::expect_dict(units);
  // One look-up: the unit stored under the id, which is `data` when the id was new.
  PyObject* stored = PyDict_SetDefault(units.ptr(), unit_id.ptr(), data.ptr());
  if (!stored) pavix::py::throw_pending();
  // The dict lends `stored` without a reference, so one is taken to keep the unit alive while
  // merge_data runs interpreter code.
  if (stored != data.ptr()) merge_data(nb::borrow(stored), data);
}

bool can_merge_targets(nb::handle existing, nb::handle incoming) {
  const Names& n = names();
  if (!attribute(existing, n.target).is_none() || !attribute(incoming, n.target).is_none())
    return false;
  const nb::object ours = dict_attribute(existing, n.targets);
  const nb::object theirs = dict_attribute(incoming, n.targets);
  // Two units without targets stay separate, although no locale would clash.
  if (PyDict_GET_SIZE(ours.ptr()) == 0 && PyDict_GET_SIZE(theirs.ptr()) == 0) return false;
  // Looking up a key may run Python code that changes `theirs`, so the loop walks a fixed copy of
  // its items.
  const nb::tuple locales = pavix::py::dict_items_snapshot(theirs);
  for (nb::handle pair : locales) {
    const int shared = PyDict_Contains(ours.ptr(), PyTuple_GET_ITEM(pair.ptr(), 0));
    if (shared < 0) pavix::py::throw_pending();
    // One shared locale is enough to refuse: {de} accepts {fr}, but {de, fr} does not.
    if (shared) return false;
  }
  return true;
}

IdentityIndex::IdentityIndex() : kept_(checked(PyDict_New())) {}

bool IdentityIndex::merge_or_register(nb::handle units, nb::handle unit_id, nb::handle data) {
  const nb::object identity = merge_identity(data);
  if (identity.is_none()) return false;
  nb::object ids = dict_lookup(kept_, identity);
  if (ids.is_valid()) {
    // A snapshot: merging runs interpreter code that could change the list.
    const nb::tuple candidates = pavix::py::sequence_snapshot(ids, "list");
    for (nb::handle kept_id : candidates) {
      const nb::object kept = dict_lookup(units, kept_id);
      // An id noted earlier may no longer be in the map; it is passed over and the next copy is
      // tried.
      if (!kept.is_valid()) continue;
      if (can_merge_targets(kept, data)) {
        merge_data(kept, data);
        return true;
      }
    }
  } else {
    ids = checked(PyList_New(0));
    if (PyDict_SetItem(kept_.ptr(), identity.ptr(), ids.ptr()) < 0) pavix::py::throw_pending();
  }
  // Reached for a new identity and also when the kept copies all refused. If a "de" copy has taken
  // in "fr", a second "de" copy is refused, noted here, and can itself take in later copies.
  if (PyList_Append(ids.ptr(), unit_id.ptr()) < 0) pavix::py::throw_pending();
  return false;
}

}  // namespace pavix::importers::bindings
