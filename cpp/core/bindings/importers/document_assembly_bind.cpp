// Assembling documents from extracted units for pavix.importers: the loops over units that
// collect a unit map, merge repeated ids and XLIFF identities, read a native reader in batches,
// join sheet rows per locale and cut a stream into batches. They run here so that collecting a
// document costs the interpreter no code per unit beyond the reader's own.
#include <nanobind/nanobind.h>

#include <cstddef>
#include <string>

#include "bindings/importers/progress_report.hpp"
#include "bindings/importers/unit_merge.hpp"
#include "bindings/parsers/extraction_options.hpp"
#include "bindings/parsers/unit_projection.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/exception_note.hpp"
#include "pavix/py/progress_bar.hpp"
#include "pavix/py/text.hpp"
#include "pavix/py/unit_map.hpp"
#include "pavix/text/display_quoted.hpp"

namespace pavix::importers::bindings {
namespace {

using pavix::py::checked;
using pavix::py::dict_lookup;

// The next item of `iterator` (a new reference), or an invalid object at its end; errors of
// the iterator propagate.
nb::object next_item(nb::handle iterator) {
  PyObject* item = PyIter_Next(iterator.ptr());
  if (!item) {
    if (PyErr_Occurred()) pavix::py::throw_pending();
    return nb::object();
  }
  return nb::steal(item);
}

void expect_iterator(nb::handle iterator) {
  if (!PyIter_Check(iterator.ptr())) pavix::py::throw_expected("iterator", iterator.ptr());
}

// A (unit id, unit) pair; TypeError for anything else.
void unpack_pair(nb::handle item, nb::object& unit_id, nb::object& data,
                 const char* expected = "tuple[str, pavix.data.structure.Data]") {
  if (!PyTuple_Check(item.ptr()) || PyTuple_GET_SIZE(item.ptr()) != 2)
    pavix::py::throw_expected(expected, item.ptr());
  unit_id = nb::borrow(PyTuple_GET_ITEM(item.ptr(), 0));
  data = nb::borrow(PyTuple_GET_ITEM(item.ptr(), 1));
}

// Runs `body`, then reports the pending count to the bar, also when `body` fails (the
// body's error wins over a failing report).
template <class Body>
void reporting(ProgressReport& report, Body&& body) {
  try {
    body();
  } catch (...) {
    try {
      report.flush();
    } catch (...) {
    }
    throw;
  }
  report.flush();
}

// The unit map of the pairs of `iterator`, ids in order of first appearance; units under a
// repeated id merge into the first, and with `merge_xliff` units that carry one XLIFF
// identity merge into the first copy that accepts them. `bar` (None or an object with
// update(n)) is told the count of pairs taken, a batch at a time and exactly at the end.
// Closes nothing: the caller closes the bar and the iterator.
nb::object collect_items(nb::handle iterator, nb::handle bar, bool merge_xliff) {
  expect_iterator(iterator);
  nb::object units = checked(pavix::py::new_unit_map());
  IdentityIndex identities;
  ProgressReport report(bar);
  reporting(report, [&] {
    nb::object unit_id, data;
    while (nb::object item = next_item(iterator)) {
      report.add(1);
      unpack_pair(item, unit_id, data);
      if (merge_xliff && identities.merge_or_register(units, unit_id, data)) continue;
      insert_or_merge(units, unit_id, data);
    }
  });
  return units;
}

// A new unit map in which the units of `units` that share an XLIFF identity are merged into
// the first copy that accepts them; `units` itself is not changed (its units are).
nb::object merge_identities(nb::handle units) {
  const nb::tuple pairs = pavix::py::dict_items_snapshot(units);
  nb::object result = checked(pavix::py::new_unit_map());
  IdentityIndex identities;
  for (nb::handle pair : pairs) {
    const nb::handle unit_id = PyTuple_GET_ITEM(pair.ptr(), 0);
    const nb::handle data = PyTuple_GET_ITEM(pair.ptr(), 1);
    if (identities.merge_or_register(result, unit_id, data)) continue;
    if (PyDict_SetItem(result.ptr(), unit_id.ptr(), data.ptr()) < 0) pavix::py::throw_pending();
  }
  return result;
}

// The inline codes of the tagged units of a unit map rendered in place as markup, when
// `options` (a ProjectionOptions) asks for them; `native_syntax` is the reader's markup.
// `source`: the file the units were read from; a unit whose rendering fails is named with it
// in a note, as a pass over the file's units names it. None: no note.
void render_units(nb::handle units, nb::handle options, nb::handle native_syntax,
                  nb::handle source) {
  const parsers::bindings::Projection projection =
      parsers::bindings::read_projection(options, native_syntax);
  std::string source_name;
  if (!source.is_none()) {
    pavix::py::expect_str(source, "source: str | None");
    source_name = pavix::py::utf8_copy(source);
  }
  if (!projection.include_tags) return;
  pavix::py::expect_dict(units);
  Py_ssize_t position = 0;
  PyObject* key = nullptr;
  PyObject* value = nullptr;
  while (PyDict_Next(units.ptr(), &position, &key, &value)) {
    const nb::object unit_id = nb::borrow(key);
    const nb::object data = nb::borrow(value);  // held while rendering runs interpreter code
    try {
      parsers::bindings::render_if_tagged(data, projection.rendering);
    } catch (...) {
      if (source_name.empty() || !PyUnicode_Check(unit_id.ptr())) throw;
      pavix::py::rethrow_with_note(source_name + ": in translation unit " +
                                   pavix::text::display_quoted(pavix::py::utf8_copy(unit_id)));
    }
  }
}

// Per-locale unit maps of sheet rows: each row maps a target locale to that row's (unit id,
// unit) for the locale; a unit id met again in one locale merges through merge_data. `bar`
// counts rows. Closes nothing.
nb::object collect_target_rows(nb::handle iterator, nb::handle bar) {
  expect_iterator(iterator);
  nb::object per_locale = checked(PyDict_New());
  ProgressReport report(bar);
  reporting(report, [&] {
    nb::object unit_id, data;
    while (nb::object row = next_item(iterator)) {
      report.add(1);
      const nb::tuple entries = pavix::py::dict_items_snapshot(row, "dict");
      for (nb::handle entry : entries) {
        const nb::handle locale = PyTuple_GET_ITEM(entry.ptr(), 0);
        unpack_pair(PyTuple_GET_ITEM(entry.ptr(), 1), unit_id, data);
        nb::object units = dict_lookup(per_locale, locale);
        if (!units.is_valid()) {
          units = checked(PyDict_New());
          if (PyDict_SetItem(per_locale.ptr(), locale.ptr(), units.ptr()) < 0)
            pavix::py::throw_pending();
        }
        insert_or_merge(units, unit_id, data);
      }
    }
  });
  return per_locale;
}

// Up to `batch_size` items taken from `iterator` as a new list; an empty list at its end.
nb::object take_batch(nb::handle iterator, Py_ssize_t batch_size) {
  if (batch_size < 1) throw_error(ErrorCode::value_below_minimum, "batch_size", 1);
  expect_iterator(iterator);
  nb::object batch = checked(PyList_New(0));
  while (PyList_GET_SIZE(batch.ptr()) < batch_size) {
    nb::object item = next_item(iterator);
    if (!item.is_valid()) break;
    if (PyList_Append(batch.ptr(), item.ptr()) < 0) pavix::py::throw_pending();
  }
  return batch;
}

// The single-target form of a unit map: every unit's target for `locale` moves into the unit
// itself (text, status, meta, and plural, comments and extensions where the target has them;
// the target's inline content into the unit's target tags), and every `targets` map is
// emptied.
void collapse_single_target(nb::handle units, nb::handle locale) {
  static PyObject* const targets_name = PyUnicode_InternFromString("targets");
  static PyObject* const target_name = PyUnicode_InternFromString("target");
  static PyObject* const text_name = PyUnicode_InternFromString("text");
  static PyObject* const status_name = PyUnicode_InternFromString("status");
  static PyObject* const plural_name = PyUnicode_InternFromString("plural");
  static PyObject* const meta_name = PyUnicode_InternFromString("meta");
  static PyObject* const comments_name = PyUnicode_InternFromString("comments");
  static PyObject* const extensions_name = PyUnicode_InternFromString("extensions");
  static PyObject* const tags_name = PyUnicode_InternFromString("tags");
  static PyObject* const tag_map_name = PyUnicode_InternFromString("tag_map");
  static PyObject* const parts_name = PyUnicode_InternFromString("parts");
  static PyObject* const target_tag_map_name = PyUnicode_InternFromString("target_tag_map");
  static PyObject* const target_parts_name = PyUnicode_InternFromString("target_parts");
  auto get = [](nb::handle object, PyObject* name) {
    return checked(PyObject_GetAttr(object.ptr(), name));
  };
  auto set = [](nb::handle object, PyObject* name, nb::handle value) {
    if (PyObject_SetAttr(object.ptr(), name, value.ptr()) < 0) pavix::py::throw_pending();
  };
  auto truthy = [](nb::handle value) {
    const int truth = PyObject_IsTrue(value.ptr());
    if (truth < 0) pavix::py::throw_pending();
    return truth == 1;
  };
  pavix::py::expect_dict(units);
  // Walked in place: only the units change, never the map's keys, and a snapshot of a large
  // map costs more than the whole walk.
  Py_ssize_t position = 0;
  PyObject* key = nullptr;
  PyObject* value = nullptr;
  while (PyDict_Next(units.ptr(), &position, &key, &value)) {
    const nb::object data = nb::borrow(value);  // held while attribute code runs
    const nb::object targets = get(data, targets_name);
    pavix::py::expect_dict(targets);
    const nb::object target = dict_lookup(targets, locale);
    set(data, targets_name, checked(PyDict_New()));
    if (!target.is_valid()) continue;
    set(data, target_name, get(target, text_name));
    set(data, status_name, get(target, status_name));
    if (nb::object plural = get(target, plural_name); !plural.is_none())
      set(data, plural_name, plural);
    set(data, meta_name, get(target, meta_name));
    if (nb::object comments = get(target, comments_name); truthy(comments))
      set(data, comments_name, checked(PySequence_List(comments.ptr())));
    if (nb::object extensions = get(target, extensions_name); truthy(extensions)) {
      const nb::object own = get(data, extensions_name);
      pavix::py::expect_dict(own);
      if (PyDict_Update(own.ptr(), extensions.ptr()) < 0) pavix::py::throw_pending();
    }
    const nb::object tags = get(data, tags_name);
    if (tags.is_none()) continue;
    const nb::object target_tags = get(target, tags_name);
    if (target_tags.is_none()) {
      set(tags, target_tag_map_name, checked(PyDict_New()));
      set(tags, target_parts_name, checked(PyList_New(0)));
    } else {
      set(tags, target_tag_map_name, get(target_tags, tag_map_name));
      set(tags, target_parts_name, get(target_tags, parts_name));
    }
  }
}

}  // namespace
}  // namespace pavix::importers::bindings

PAVIX_BINDINGS(importers_assembly) {
  using namespace pavix::importers::bindings;
  nb::module_ sub = pavix::bind::submodule(m, "importers", "Import pipeline: document assembly");
  sub.def("collect_items", &collect_items, nb::arg("iterator").none(), nb::arg("bar").none(),
          nb::arg("merge_xliff"));
  sub.def("merge_identities", &merge_identities, nb::arg("units").none());
  sub.def("render_units", &render_units, nb::arg("units").none(), nb::arg("options").none(),
          nb::arg("native_syntax").none(), nb::arg("source").none() = nb::none());
  sub.def("collect_target_rows", &collect_target_rows, nb::arg("iterator").none(),
          nb::arg("bar").none());
  sub.def("take_batch", &take_batch, nb::arg("iterator").none(), nb::arg("batch_size"));
  sub.def("collapse_single_target", &collapse_single_target, nb::arg("units").none(),
          nb::arg("locale").none());
  sub.def("merge_data", &merge_data, nb::arg("existing").none(), nb::arg("incoming").none());
  sub.def("merge_identity", &merge_identity, nb::arg("data").none());
  sub.def("can_merge_targets", &can_merge_targets, nb::arg("existing").none(),
          nb::arg("incoming").none());
}
