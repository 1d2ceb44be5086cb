/*
 * Runs the two per-unit steps on Python objects: PlaceholderProjection passes a unit and its flag
 * line to a placeholder engine, and the rendering functions turn tagged texts into markup and
 * store them back on the same object. The engine is made at first need and then kept, so the units
 * of a pass share it. render_if_tagged decides whether there is work and leaves the writing to
 * render_in_place. Rendering reads the tags found on the unit it is given, so a caller that wants
 * placeholders shown as markup projects first and renders the result.
 */
#include "bindings/parsers/unit_projection.hpp"

#include <utility>
#include <vector>

#include "bindings/types/content_from_python.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/data_model_classes.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/keyword_call.hpp"
#include "pavix/py/module_attribute.hpp"
#include "pavix/py/named_attribute.hpp"
#include "pavix/py/text.hpp"
#include "types/markup_rendering.hpp"

namespace pavix::parsers::bindings {
namespace {

using pavix::py::attribute;
using pavix::py::checked;
using pavix::py::current_value;
using pavix::py::interned_name;
using pavix::py::ModuleAttribute;
using pavix::py::set_attribute;

const ::pavix::py::ModuleAttribute& kData = ::pavix::py::model_class(::pavix::py::ModelClass::data);
const ::pavix::py::ModuleAttribute& kTargetData =
    ::pavix::py::model_class(::pavix::py::ModelClass::target_data);

// PyObject_IsInstance has three outcomes: -1 leaves a Python exception pending, which is passed on
// as it is, 0 becomes a type error that names `expected`, and 1 accepts the value, subclasses
// included.
void expect_instance(nb::handle value, const ModuleAttribute& cls, const char* expected) {
  const int is_instance = PyObject_IsInstance(value.ptr(), current_value(cls).ptr());
  if (is_instance < 0) pavix::py::throw_pending();
  if (!is_instance) pavix::py::throw_expected(expected, value.ptr());
}

// The markup of one text with its parts and tag map.
nb::str render_text(nb::handle text, nb::handle parts, nb::handle tag_map,
                    const Rendering& rendering) {
  const pavix::types::Segment segment =
      pavix::types::bindings::legacy_segment(text, parts, tag_map, rendering.native_syntax);
  return pavix::py::to_str_keeping_surrogates(pavix::types::render_segment(
      segment, rendering.syntax, rendering.native_syntax, rendering.policy));
}

}  // namespace

nb::object flag_line(nb::handle data) {
  static PyObject* const extensions_name = interned_name("extensions");
  static PyObject* const flags_name = interned_name("flags");
  const nb::object extensions = attribute(data, extensions_name);
  pavix::py::expect_dict(extensions);
  nb::object flags = pavix::py::dict_lookup(extensions, flags_name);
  // An invalid object means the key is absent. Absent, None and, two lines on, the empty string
  // give the same answer, so callers have one "no flags" value to handle.
  if (!flags.is_valid() || flags.is_none()) return nb::none();
  pavix::py::expect_str(flags, "str or None");
  if (PyUnicode_GET_LENGTH(flags.ptr()) == 0) return nb::none();
  return flags;
}

void expect_data(nb::handle value) {
  expect_instance(value, kData, "pavix.data.structure.Data");
}

PlaceholderProjection::PlaceholderProjection(bool runtime_placeholders, bool inline_placeholders,
                                             nb::object placeholder_syntaxes)
    : runtime_(runtime_placeholders),
      inline_(inline_placeholders),
      syntaxes_argument_(std::move(placeholder_syntaxes)) {}

// The syntaxes are read when the first unit is projected, before that unit is read, as the
// placeholder functions read their arguments before the unit.
pavix::nativeformat::UnitPlaceholderProjector& PlaceholderProjection::projector() {
  // If the constructor throws, the optional stays empty, so the next unit tries again and fails in
  // the same way instead of using a half-made engine.
  if (!projector_) projector_.emplace(runtime_, inline_, syntaxes_argument_);
  return *projector_;
}

nb::object PlaceholderProjection::project_in_pass(nb::handle data) {
  // With both switches off the unit is returned before its extensions are looked at, so a wrong
  // "flags" value goes unnoticed here.
  if (!active()) return nb::borrow(data);
  const nb::object flags = flag_line(data);
  return projector().project(data, flags);
}

// Unlike the single-unit methods this one does not test active() or compute flag lines; the caller
// decides whether to project and pairs `flag_lines` with `units`.
nb::object PlaceholderProjection::project_all_in_pass(nb::handle units, nb::handle flag_lines) {
  return projector().project_many(units, flag_lines);
}

nb::object PlaceholderProjection::project(nb::handle data) {
  if (!active()) return nb::borrow(data);
  // flag_line can raise, and it runs before projector(), so a unit with a bad "flags" value fails
  // without the engine being made.
  const nb::object flags = flag_line(data);
  pavix::nativeformat::UnitPlaceholderProjector& engine = projector();
  // A single unit always comes back as a new one, so that the caller's unit is never shared.
  nb::object unit = engine.project(data, flags);
  // The engine signals "nothing to project" by returning the same object, so comparing pointers is
  // enough to know that a rebuild is needed.
  if (unit.ptr() == data.ptr()) unit = engine.rebuild(data);
  return unit;
}

// Py_VISIT skips a null pointer, so this also works after clear(), and it returns from the
// function itself when the visitor gives a nonzero result.
int PlaceholderProjection::traverse(visitproc visit, void* arg) const {
  Py_VISIT(syntaxes_argument_.ptr());
  return 0;
}

void PlaceholderProjection::clear() {
  syntaxes_argument_.reset();
  projector_.reset();
}

bool has_target_tags(nb::handle data) {
  static PyObject* const targets_name = interned_name("targets");
  static PyObject* const tags_name = interned_name("tags");
  // The loop runs over a tuple of (key, value) pairs rather than the live dict, because the
  // attribute lookups below can run Python code that changes `targets`.
  const nb::tuple targets = pavix::py::dict_items_snapshot(attribute(data, targets_name));
  for (nb::handle item : targets) {
    nb::handle target = PyTuple_GET_ITEM(item.ptr(), 1);
    expect_instance(target, kTargetData, "pavix.data.structure.TargetData");
    // The search stops at the first tagged target, so entries after it are not type-checked here.
    if (!attribute(target, tags_name).is_none()) return true;
  }
  return false;
}

void render_if_tagged(nb::handle projected, const Rendering& rendering) {
  static PyObject* const tags_name = interned_name("tags");
  const bool has_tags = !attribute(projected, tags_name).is_none();
  // The targets are searched only when the unit itself has no tags; for a tagged unit,
  // render_in_place does the checking of `targets`.
  if (has_tags || has_target_tags(projected)) render_in_place(projected, rendering);
}

void render_in_place(nb::handle data, const Rendering& rendering) {
  static PyObject* const source_name = interned_name("source");
  static PyObject* const target_name = interned_name("target");
  static PyObject* const targets_name = interned_name("targets");
  static PyObject* const tags_name = interned_name("tags");
  static PyObject* const text_name = interned_name("text");
  static PyObject* const source_parts = interned_name("source_parts");
  static PyObject* const source_tag_map = interned_name("source_tag_map");
  static PyObject* const target_parts = interned_name("target_parts");
  static PyObject* const target_tag_map = interned_name("target_tag_map");
  static PyObject* const parts_name = interned_name("parts");
  static PyObject* const tag_map_name = interned_name("tag_map");

  // These stay invalid unless a text was rendered, and the final stores test for that. A unit
  // without tags therefore keeps its source and legacy target, while its targets are still handled
  // below.
  nb::object source;
  nb::object target;
  const nb::object tags = attribute(data, tags_name);
  if (!tags.is_none()) {
    source = render_text(attribute(data, source_name), attribute(tags, source_parts),
                         attribute(tags, source_tag_map), rendering);
    const nb::object legacy_target = attribute(data, target_name);
    if (!legacy_target.is_none())
      target = render_text(legacy_target, attribute(tags, target_parts),
                           attribute(tags, target_tag_map), rendering);
  }
  // The pairs own their references, so the entries stay alive until the stores even if Python code
  // run by a later lookup drops them from the dict.
  std::vector<std::pair<nb::object, nb::object>> targets;  // TargetData, its new text
  const nb::tuple items = pavix::py::dict_items_snapshot(attribute(data, targets_name));
  for (nb::handle item : items) {
    nb::handle entry = PyTuple_GET_ITEM(item.ptr(), 1);
    expect_instance(entry, kTargetData, "pavix.data.structure.TargetData");
    const nb::object text = attribute(entry, text_name);
    const nb::object entry_tags = attribute(entry, tags_name);
    // Both a text and tags are needed. With three entries, one complete, one with text None and
    // one with tags None, the vector ends up holding one pair.
    if (text.is_none() || entry_tags.is_none()) continue;
    targets.emplace_back(nb::borrow(entry),
                         render_text(text, attribute(entry_tags, parts_name),
                                     attribute(entry_tags, tag_map_name), rendering));
  }
  if (source.is_valid()) set_attribute(data, source_name, source);
  if (target.is_valid()) set_attribute(data, target_name, target);
  for (const auto& [entry, text] : targets) set_attribute(entry, text_name, text);
}

}  // namespace pavix::parsers::bindings
