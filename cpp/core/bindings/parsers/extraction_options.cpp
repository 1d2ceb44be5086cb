#include "bindings/parsers/extraction_options.hpp"

#include "bindings/types/content_from_python.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/module_attribute.hpp"
#include "pavix/py/named_attribute.hpp"

namespace pavix::parsers::bindings {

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
  static const pavix::py::ModuleAttribute record{"pavix._reading.projection", "ProjectionOptions"};
  static PyObject* const include_tags = pavix::py::interned_name("include_tags");
  static PyObject* const tag_syntax = pavix::py::interned_name("tag_syntax");
  static PyObject* const unsupported_tags = pavix::py::interned_name("unsupported_tags");
  static PyObject* const runtime = pavix::py::interned_name("runtime_placeholders");
  static PyObject* const inline_kind = pavix::py::interned_name("inline_placeholders");
  static PyObject* const syntaxes = pavix::py::interned_name("placeholder_syntaxes");
  if (Py_TYPE(options.ptr()) !=
      reinterpret_cast<PyTypeObject*>(pavix::py::current_value(record).ptr()))
    pavix::py::throw_expected("pavix.parsers.projection.ProjectionOptions", options.ptr());
  Projection projection;
  projection.include_tags = expect_bool(pavix::py::attribute(options, include_tags));
  projection.rendering = read_rendering(pavix::py::attribute(options, tag_syntax), native_syntax,
                                        pavix::py::attribute(options, unsupported_tags));
  projection.runtime_placeholders = expect_bool(pavix::py::attribute(options, runtime));
  projection.inline_placeholders = expect_bool(pavix::py::attribute(options, inline_kind));
  projection.placeholder_syntaxes = pavix::py::attribute(options, syntaxes);
  return projection;
}

namespace {

// The keyword tail of a reader's extract and extract_async, checked before the reader does
// any set-up; the placeholder syntaxes are the placeholder engine's to judge, per unit.
void check_extraction_options(nb::handle include_tags, nb::handle tag_syntax,
                              nb::handle unsupported_tags, nb::handle runtime_placeholders,
                              nb::handle inline_placeholders) {
  expect_bool(include_tags);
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
  read_rendering(tag_syntax, native_syntax, unsupported_tags);
  expect_bool(runtime_placeholders);
  expect_bool(inline_placeholders);
}

}  // namespace
}  // namespace pavix::parsers::bindings

PAVIX_BINDINGS(parsers_options) {
  namespace nb = nanobind;
  nb::module_ sub = m.def_submodule("parsers", "Extraction frame: projection and batching");
  sub.def("check_extraction_options", &pavix::parsers::bindings::check_extraction_options,
          nb::arg("include_tags").none(), nb::arg("tag_syntax").none(),
          nb::arg("unsupported_tags").none(), nb::arg("runtime_placeholders").none(),
          nb::arg("inline_placeholders").none());
  sub.def("check_projection_keywords", &pavix::parsers::bindings::check_projection_keywords,
          nb::arg("include_tags").none(), nb::arg("tag_syntax").none(),
          nb::arg("native_syntax").none(), nb::arg("unsupported_tags").none(),
          nb::arg("runtime_placeholders").none(), nb::arg("inline_placeholders").none());
}
