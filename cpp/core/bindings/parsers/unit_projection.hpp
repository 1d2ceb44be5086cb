// The two steps applied to each extracted unit: placeholders of format strings become inline
// codes (the native placeholder functions make a new unit), then inline codes are rendered
// into the unit's texts as markup (the inline-content engine, in place).
#pragma once

#include <nanobind/nanobind.h>

#include <optional>

#include "bindings/parsers/extraction_options.hpp"
#include "record_binding/unit_placeholder_projector.hpp"

namespace pavix::parsers::bindings {

// `value` is a pavix.data.structure.Data (or a subclass); TypeError otherwise.
void expect_data(nb::handle value);

// The placeholder step for one pass over many units. The syntaxes argument is read once, at
// the first unit projected, so a bad argument fails at that unit as it would for one call.
class PlaceholderProjection {
 public:
  PlaceholderProjection(bool runtime_placeholders, bool inline_placeholders,
                        nb::object placeholder_syntaxes);

  bool active() const { return runtime_ || inline_; }

  // A new unit in which the placeholder engine has projected the placeholders of the
  // source, the legacy target and the targets, or `data` itself when both switches are off.
  // The unit's "flags" extension (a str or None) gives its gettext flags. Raises TypeError
  // for another "flags" value; the engine's errors propagate.
  nb::object project(nb::handle data);

  // The same step inside a pass over many units, where a unit that no text of which has
  // anything to project comes back as `data` itself instead of an equal new unit.
  nb::object project_in_pass(nb::handle data);

  // project_in_pass for a list of units (each a Data) whose flag lines (flag_line) are in
  // `flag_lines`, as one list; the engine runs without the interpreter lock for the whole
  // list. The first failure raises, without telling which unit failed: a caller that must
  // fail at the right unit projects the units one by one after a failure.
  nb::object project_all_in_pass(nb::handle units, nb::handle flag_lines);

  // For the garbage collector of the object that holds the projection.
  int traverse(visitproc visit, void* arg) const;
  void clear();

 private:
  // The engine's projector, made at the first unit from the syntaxes argument.
  pavix::nativeformat::UnitPlaceholderProjector& projector();

  bool runtime_;
  bool inline_;
  nb::object syntaxes_argument_;
  std::optional<pavix::nativeformat::UnitPlaceholderProjector> projector_;
};

// The gettext flag line of a unit: its "flags" extension when that is a non-empty str, else
// None. TypeError for a "flags" value that is neither a str nor None.
nb::object flag_line(nb::handle data);

// Whether a target of the unit has inline content (tags not None). TypeError for `targets`
// that is not a dict or a value that is not a TargetData.
bool has_target_tags(nb::handle data);

// Renders the source and legacy target (when the unit has tags) and every target that has
// both a text and tags into markup, building each segment from its parts and tag map read in
// the native syntax. Every text is rendered before any is stored, so a unit whose rendering
// fails (TagIntegrityError, TypeError) is left as it was. Tags stay attached.
void render_in_place(nb::handle data, const Rendering& rendering);

// render_in_place for a unit that has inline codes (tags, or a target with tags); a unit
// without any is left as it is.
void render_if_tagged(nb::handle projected, const Rendering& rendering);

}  // namespace pavix::parsers::bindings
