// Projection of extracted units for pavix._reading.projection: a lazy iterator over a stream
// of (unit id, Data) pairs and the one-unit calls. The loop over units runs here, so the
// interpreter runs no code per unit beyond the source's own.
#include <nanobind/nanobind.h>

#include <algorithm>
#include <string>
#include <utility>

#include "bindings/parsers/extraction_options.hpp"
#include "bindings/parsers/source_closing.hpp"
#include "bindings/parsers/unit_projection.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/exception_note.hpp"
#include "pavix/py/iterator_protocol.hpp"
#include "pavix/py/module_attribute.hpp"
#include "pavix/py/pending_error.hpp"
#include "pavix/py/text.hpp"
#include "pavix/text/display_quoted.hpp"
#include "record_binding/packed_road.hpp"

namespace nb = nanobind;

namespace pavix::parsers::bindings {
namespace {

using pavix::py::checked;

// `item` must be a (str, Data) pair: TypeError otherwise.
nb::object checked_unit(nb::handle item) {
  if (!PyTuple_Check(item.ptr()) || PyTuple_GET_SIZE(item.ptr()) != 2)
    pavix::py::throw_expected("tuple[str, pavix.data.structure.Data]", item.ptr());
  pavix::py::expect_str(PyTuple_GET_ITEM(item.ptr(), 0));
  const nb::object data = nb::borrow(PyTuple_GET_ITEM(item.ptr(), 1));
  expect_data(data);
  return data;
}

// The pair with its unit projected; the pair itself when its unit came through unreplaced.
nb::object pair_of(nb::handle item, nb::handle data, nb::handle projected) {
  if (projected.ptr() == data.ptr()) return nb::borrow(item);
  return checked(PyTuple_Pack(2, PyTuple_GET_ITEM(item.ptr(), 0), projected.ptr()));
}

// One pair of a pass with the projection switched on.
nb::object project_pair(nb::handle item, bool include_tags, const Rendering& rendering,
                        PlaceholderProjection& placeholders) {
  const nb::object data = checked_unit(item);
  nb::object projected = placeholders.project_in_pass(data);
  if (include_tags) render_if_tagged(projected, rendering);
  return pair_of(item, data, projected);
}

// Called while an exception of `item`'s projection is in flight: raises it again, with the
// note "<file>: in translation unit "<id>"" when a source file is named (the message is left
// as it is).
[[noreturn]] void rethrow_naming_unit(const std::string& source_name, nb::handle item) {
  if (source_name.empty() || !PyTuple_Check(item.ptr()) || PyTuple_GET_SIZE(item.ptr()) != 2 ||
      !PyUnicode_Check(PyTuple_GET_ITEM(item.ptr(), 0)))
    throw;
  pavix::py::rethrow_with_note(
      source_name + ": in translation unit " +
      pavix::text::display_quoted(pavix::py::utf8_copy(PyTuple_GET_ITEM(item.ptr(), 0))));
}

// The optional source file named in error notes; empty for None.
std::string source_name_of(nb::handle source) {
  if (source.is_none()) return {};
  pavix::py::expect_str(source, "source: str | None");
  return pavix::py::utf8_copy(source);
}

// A lazy pass over a source of pairs. Nothing is read, not even iter() of the source, before
// the first pair is asked for. Once the pass has started, it closes its source (when the
// source has close()) exactly once: when the source is exhausted, when an error ends the pass
// (the error goes on after the close), when the consumer calls close(), or when the iterator
// is dropped unfinished. An iterator closed or dropped before its first pair never touches its
// source.
class ProjectedItems {
 public:
  ProjectedItems(nb::object items, bool include_tags, Rendering rendering,
                 PlaceholderProjection placeholders, std::string source)
      : items_(std::move(items)),
        source_name_(std::move(source)),
        include_tags_(include_tags),
        rendering_(rendering),
        placeholders_(std::move(placeholders)) {}

  ProjectedItems(const ProjectedItems&) = delete;
  ProjectedItems& operator=(const ProjectedItems&) = delete;

  ~ProjectedItems() {
    if (state_ != State::Running || !source_.is_valid()) return;
    // Dropped in the middle of a pass: the source is released as if the consumer had closed
    // the iterator; an error of that close has nobody to go to.
    pavix::py::cleanup_unraisable([this] { finish(); });
  }

  nb::object next() {
    if (state_ == State::Finished) throw nb::stop_iteration();
    pavix::py::ExecutingStep step(busy_, "projection iterator");

    if (state_ == State::New) start();
    nb::object item;
    try {
      // Held here: the source's own code may run code that drops the pass's reference.
      const nb::object source = source_;
      item = nb::steal(PyIter_Next(source.ptr()));
      if (!item.is_valid() && PyErr_Occurred()) pavix::py::throw_pending();
    } catch (...) {
      end_with_current_error();
    }
    if (!item.is_valid()) {
      finish();
      throw nb::stop_iteration();
    }
    if (!include_tags_ && !placeholders_.active()) return item;  // handed through untouched
    try {
      return project(item);
    } catch (...) {
      end_with_error_in(item);
    }
  }

  // Refused while a next() is running (the source runs code, and may release the lock, so
  // another thread or the source itself can get here): closing the source under it would
  // free what it runs on. As a generator refuses it.
  void close() {
    pavix::py::ExecutingStep step(busy_, "projection iterator");
    if (state_ == State::New) {
      state_ = State::Finished;
      items_.reset();
      return;
    }
    if (state_ == State::Running) finish();
  }

  static int traverse(PyObject* self, visitproc visit, void* arg) {
    if (!nb::inst_ready(self)) return 0;
    const ProjectedItems* items = nb::inst_ptr<ProjectedItems>(self);
    Py_VISIT(items->items_.ptr());
    Py_VISIT(items->source_.ptr());
    Py_VISIT(Py_TYPE(self));
    return items->placeholders_.traverse(visit, arg);
  }

  static int clear(PyObject* self) {
    ProjectedItems* items = nb::inst_ptr<ProjectedItems>(self);
    // Cleared as part of garbage: nothing is closed any more.
    items->state_ = State::Finished;
    items->items_.reset();
    items->source_.reset();
    items->placeholders_.clear();
    return 0;
  }

 private:
  enum class State { New, Running, Finished };

  void start() {
    state_ = State::Running;
    const nb::object items = std::move(items_);
    PyObject* source = PyObject_GetIter(items.ptr());
    if (!source) {
      state_ = State::Finished;  // there is no source to close
      pavix::py::throw_pending();
    }
    source_ = nb::steal(source);
  }

  // Ends the pass and closes the source; an error of the close propagates.
  void finish() {
    state_ = State::Finished;
    const nb::object source = std::move(source_);
    if (source.is_valid()) close_if_closable(source);
  }

  // Called while an exception is in flight: ends the pass, closes the source and raises that
  // exception again (a failing close goes on with it as its context).
  [[noreturn]] void end_with_current_error() {
    pavix::py::raise_after_cleanup([this] { finish(); });
  }

  // The same for an error of `item`'s projection, named as rethrow_naming_unit names it.
  [[noreturn]] void end_with_error_in(nb::handle item) {
    try {
      rethrow_naming_unit(source_name_, item);
    } catch (...) {
      end_with_current_error();
    }
  }

  nb::object project(nb::handle item) {
    return project_pair(item, include_tags_, rendering_, placeholders_);
  }

  nb::object items_;         // the iterable, until the pass starts
  nb::object source_;        // its iterator, while the pass runs
  std::string source_name_;  // the file read, for error notes; empty: none
  bool include_tags_;
  Rendering rendering_;
  PlaceholderProjection placeholders_;
  State state_ = State::New;
  bool busy_ = false;
};

PyType_Slot kProjectedItemsSlots[] = {
    {Py_tp_traverse, reinterpret_cast<void*>(&ProjectedItems::traverse)},
    {Py_tp_clear, reinterpret_cast<void*>(&ProjectedItems::clear)},
    {0, nullptr}};

ProjectedItems* project_items(nb::object items, nb::handle options, nb::handle native_syntax,
                              nb::handle source) {
  Projection projection = read_projection(options, native_syntax);
  std::string source_name = source_name_of(source);
  return new ProjectedItems(
      std::move(items), projection.include_tags, projection.rendering,
      PlaceholderProjection(projection.runtime_placeholders, projection.inline_placeholders,
                            std::move(projection.placeholder_syntaxes)),
      std::move(source_name));
}

// Units whose records are held at once by a batch: enough to make the lock's hand-over rare,
// few enough that a batch of a whole document does not hold a second copy of it.
constexpr Py_ssize_t kUnitsPerEngineRun = 1024;

// Pairs [begin, end) of `items` projected as a pass over them hands them out, appended to
// `pairs`. The placeholder engine runs once for them without the interpreter lock. When any
// pair fails, they are projected again pair by pair, so that the error raised is the one the
// pass raises, at the same pair: nothing is changed before the placeholder step of every
// pair has succeeded, and rendering runs in pair order.
void project_slice(nb::handle items, Py_ssize_t begin, Py_ssize_t end, bool include_tags,
                   const Rendering& rendering, PlaceholderProjection& placeholders,
                   const std::string& source_name, nb::list& pairs) {
  nb::list units;
  nb::list flags;
  nb::object projected = units;
  try {
    for (Py_ssize_t i = begin; i < end; ++i) {
      const nb::object data = checked_unit(PyList_GET_ITEM(items.ptr(), i));
      if (placeholders.active()) flags.append(flag_line(data));
      units.append(data);
    }
    if (placeholders.active()) projected = placeholders.project_all_in_pass(units, flags);
  } catch (...) {
    for (Py_ssize_t i = begin; i < end; ++i) {
      nb::handle item = PyList_GET_ITEM(items.ptr(), i);
      try {
        pairs.append(project_pair(item, include_tags, rendering, placeholders));
      } catch (...) {
        rethrow_naming_unit(source_name, item);
      }
    }
    return;
  }
  for (Py_ssize_t i = begin; i < end; ++i) {
    nb::handle unit = PyList_GET_ITEM(projected.ptr(), i - begin);
    if (include_tags) render_if_tagged(unit, rendering);
    nb::handle item = PyList_GET_ITEM(items.ptr(), i);
    pairs.append(pair_of(item, PyTuple_GET_ITEM(item.ptr(), 1), unit));
  }
}

// The pairs of a list projected as a pass over them would hand them out, as a new list.
nb::list project_pairs(nb::list items, bool include_tags, const Rendering& rendering,
                       PlaceholderProjection& placeholders, const std::string& source_name) {
  const Py_ssize_t count = PyList_GET_SIZE(items.ptr());
  nb::list pairs;
  for (Py_ssize_t begin = 0; begin < count; begin += kUnitsPerEngineRun)
    project_slice(items, begin, std::min(count, begin + kUnitsPerEngineRun), include_tags,
                  rendering, placeholders, source_name, pairs);
  return pairs;
}

// `source`: the file the pairs come from, named with the unit beside a projection error, as
// project_items names it; None: no note.
nb::list project_batch(nb::handle items, nb::handle options, nb::handle native_syntax,
                       nb::handle source) {
  if (!PyList_Check(items.ptr())) pavix::py::throw_expected("list", items.ptr());
  Projection projection = read_projection(options, native_syntax);
  const std::string source_name = source_name_of(source);
  PlaceholderProjection placeholders(projection.runtime_placeholders,
                                     projection.inline_placeholders,
                                     std::move(projection.placeholder_syntaxes));
  // A copy: the caller's list may change while rendering runs interpreter code.
  nb::list copy = nb::borrow<nb::list>(checked(PyList_GetSlice(items.ptr(), 0, PY_SSIZE_T_MAX)));
  if (!projection.include_tags && !placeholders.active()) return copy;
  return project_pairs(copy, projection.include_tags, projection.rendering, placeholders,
                       source_name);
}

nb::object project_placeholders(nb::handle data, nb::handle runtime_placeholders,
                                nb::handle inline_placeholders, nb::object placeholder_syntaxes) {
  PlaceholderProjection projection(expect_bool(runtime_placeholders),
                                   expect_bool(inline_placeholders),
                                   std::move(placeholder_syntaxes));
  if (projection.active()) expect_data(data);
  return projection.project(data);
}

nb::object project_data_in_place(nb::handle projected, nb::handle tag_syntax,
                                 nb::handle native_syntax, nb::handle unsupported_tags) {
  const Rendering rendering = read_rendering(tag_syntax, native_syntax, unsupported_tags);
  expect_data(projected);
  render_in_place(projected, rendering);
  return nb::borrow(projected);
}

// One unit: the caller's unit is never altered (the placeholder step always makes a new
// unit), and texts are rendered even when the unit has no inline code.
nb::object project_data(nb::handle data, nb::handle options, nb::handle native_syntax) {
  Projection projection = read_projection(options, native_syntax);
  PlaceholderProjection placeholders(projection.runtime_placeholders,
                                     projection.inline_placeholders,
                                     std::move(projection.placeholder_syntaxes));
  expect_data(data);
  nb::object projected = placeholders.project(data);
  if (projected.ptr() == data.ptr()) {
    static const pavix::py::ModuleAttribute deep_copy{"copy", "deepcopy"};
    projected = checked(PyObject_CallOneArg(pavix::py::current_value(deep_copy).ptr(), data.ptr()));
  }
  render_in_place(projected, projection.rendering);
  return projected;
}

bool target_tags(nb::handle data) {
  expect_data(data);
  return has_target_tags(data);
}

}  // namespace
}  // namespace pavix::parsers::bindings

PAVIX_BINDINGS(parsers_projection) {
  using namespace pavix::parsers::bindings;
  nb::module_ sub =
      pavix::bind::submodule(m, "parsers", "Extraction frame: projection and batching");
  nb::class_<ProjectedItems> projected_items_class(sub, "ProjectedItems",
                                                   nb::type_slots(kProjectedItemsSlots));
  pavix::py::bind_iterator(projected_items_class, &ProjectedItems::next);
  projected_items_class.def("close", &ProjectedItems::close);
  sub.def("project_items", &project_items, nb::arg("items").none(), nb::arg("options").none(),
          nb::arg("native_syntax").none(), nb::arg("source").none() = nb::none(),
          nb::rv_policy::take_ownership);
  sub.def("project_batch", &project_batch, nb::arg("items").none(), nb::arg("options").none(),
          nb::arg("native_syntax").none(), nb::arg("source").none() = nb::none());
  sub.def("project_data", &project_data, nb::arg("data").none(), nb::arg("options").none(),
          nb::arg("native_syntax").none());
  sub.def("project_placeholders", &project_placeholders, nb::arg("data").none(),
          nb::arg("runtime_placeholders").none(), nb::arg("inline_placeholders").none(),
          nb::arg("placeholder_syntaxes").none());
  sub.def("project_data_in_place", &project_data_in_place, nb::arg("projected").none(),
          nb::arg("tag_syntax").none(), nb::arg("native_syntax").none(),
          nb::arg("unsupported_tags").none());
  sub.def("has_target_tags", &target_tags, nb::arg("data").none());
  pavix::nativeformat::define_packed_road(sub);
}
