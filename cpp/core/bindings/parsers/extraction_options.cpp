/*
 * Turns the Python-side switches of an extraction into checked C++ values, and offers the same
 * checks to Python on their own. One path reads an options record field by field into a
 * Projection; the other takes loose keywords, runs them through the same converters and drops the
 * results, so a bad value shows only as the exception raised. Both stop at the first bad value, so
 * the order of the checks decides which error a caller sees.
 */
#include "bindings/parsers/extraction_options.hpp"

#include "bindings/types/content_from_python.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/binding_registry.hpp"
#include "record_binding/projection_record.hpp"

namespace pavix::parsers::bindings {

// Tests the type, not truthiness: 1, 0 and None are refused. Past that test the object is one of
// Python's two bool singletons, so comparing the pointer with Py_True is enough.
bool expect_bool(nb::handle value) {
  if (!PyBool_Check(value.ptr())) pavix::py::throw_expected("bool", value.ptr());
  return value.ptr() == Py_True;
}

Rendering read_rendering(nb::handle syntax, nb::handle native_syntax, nb::handle policy) {
  Rendering rendering;
  rendering.syntax = pavix::types::bindings::to_syntax(syntax);
  rendering.native_syntax = pavix::types::bindings::to_syntax(native_syntax);
  rendering.policy = pavix::types::bindings::to_policy(policy);
  return rendering;
}

Projection read_projection(nb::handle options, nb::handle native_syntax) {
  using nativeformat::ProjectionField;
  const nativeformat::ProjectionRecord record =
      nativeformat::read_projection_record(options, "pavix.parsers.projection.ProjectionOptions");
  Projection projection;
  projection.include_tags = expect_bool(record[ProjectionField::include_tags]);
  // The reader's own markup comes from the argument, not the record, and is checked between the
  // record's two fields.
  projection.rendering = read_rendering(record[ProjectionField::tag_syntax], native_syntax,
                                        record[ProjectionField::unsupported_tags]);
  projection.runtime_placeholders = expect_bool(record[ProjectionField::runtime_placeholders]);
  projection.inline_placeholders = expect_bool(record[ProjectionField::inline_placeholders]);
  // Taken over unchecked, so an unsuitable value raises nothing here.
  projection.placeholder_syntaxes = record[ProjectionField::placeholder_syntaxes];
  return projection;
}

namespace {

// The keyword tail of a reader's extract and extract_async, checked before the reader does
// any set-up; the placeholder syntaxes are the placeholder engine's to judge, per unit.
void check_extraction_options(nb::handle include_tags, nb::handle tag_syntax,
                              nb::handle unsupported_tags, nb::handle runtime_placeholders,
                              nb::handle inline_placeholders) {
  expect_bool(include_tags);
  // Called only for the exception; the converted value is dropped.
  pavix::types::bindings::to_syntax(tag_syntax);
  pavix::types::bindings::to_policy(unsupported_tags);
  expect_bool(runtime_placeholders);
  expect_bool(inline_placeholders);
}

// The keywords of the public projection functions, in their order.
void check_projection_keywords(nb::handle include_tags, nb::handle tag_syntax,
                               nb::handle native_syntax, nb::handle unsupported_tags,
                               nb::handle runtime_placeholders, nb::handle inline_placeholders) {
  expect_bool(include_tags);
  // Checks three keywords in signature order: with both native_syntax and unsupported_tags wrong,
  // the error is about native_syntax.
  read_rendering(tag_syntax, native_syntax, unsupported_tags);
  expect_bool(runtime_placeholders);
  expect_bool(inline_placeholders);
}

}  // namespace
}  // namespace pavix::parsers::bindings

PAVIX_BINDINGS(parsers_options) {
  namespace nb = nanobind;
  nb::module_ sub =
      pavix::bind::submodule(m, "parsers", "Extraction frame: projection and batching");
  // .none() lets None through nanobind's argument conversion, so the checks above reject it with
  // their own error.
  sub.def("check_extraction_options", &pavix::parsers::bindings::check_extraction_options,
          nb::arg("include_tags").none(), nb::arg("tag_syntax").none(),
          nb::arg("unsupported_tags").none(), nb::arg("runtime_placeholders").none(),
          nb::arg("inline_placeholders").none());
  sub.def("check_projection_keywords", &pavix::parsers::bindings::check_projection_keywords,
          nb::arg("include_tags").none(), nb::arg("tag_syntax").none(),
          nb::arg("native_syntax").none(), nb::arg("unsupported_tags").none(),
          nb::arg("runtime_placeholders").none(), nb::arg("inline_placeholders").none());
}
