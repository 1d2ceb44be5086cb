// Segment checks and rendering of inline content, called by pavix._types.content.
#include <nanobind/nanobind.h>

#include <memory>

#include "bindings/types/content_from_python.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/iterator_protocol.hpp"
#include "pavix/py/release.hpp"
#include "types/html_rendering.hpp"
#include "types/markup_rendering.hpp"

namespace nb = nanobind;

namespace pavix::types::bindings {
namespace {

using pavix::py::run_released;
using pavix::py::to_str_keeping_surrogates;

// Shared by the single-code functions bound below. Each call makes its own reader, so no reader is
// carried over from one code to the next.
InlineCode code_of(nb::handle code) {
  TextReader reader;
  return to_code(reader, code);
}

// Reading and rendering a segment is linear in its size; segments of whole documents are
// rendered without the interpreter lock.
nb::str plain_text_of(nb::handle segment) {
  // Conversion reads Python objects and so must finish while the interpreter lock is held; the
  // released lambda touches only the C++ model.
  const Segment model = to_segment(segment);
  // The lambda yields a C++ result, and the Python string is built from it only after run_released
  // has returned with the lock held again.
  return to_str_keeping_surrogates(run_released([&] { return plain_text(model); }));
}

// Returns nothing to Python: a segment that fails is reported only by the exception that leaves
// this function.
void validate_segment(nb::handle segment) {
  const Segment model = to_segment(segment);
  run_released([&] { validate(model); });
}

nb::str render(nb::handle segment, nb::handle syntax, nb::handle native_syntax, nb::handle policy) {
  // Options are converted before the segment, so a bad option is reported without first walking a
  // long segment.
  const TagSyntax destination = to_syntax(syntax);
  const TagSyntax native = to_syntax(native_syntax);
  const UnsupportedPolicy unsupported_tags = to_policy(policy);
  const Segment model = to_segment(segment);
  return to_str_keeping_surrogates(
      run_released([&] { return render_segment(model, destination, native, unsupported_tags); }));
}

// The lazy sequence of pieces: nothing is read or checked until the first piece is asked
// for; an error ends the sequence after the pieces already handed out.
class RenderedPieces {
 public:
  // Holds a strong reference to the Python segment, because its conversion waits for the first
  // next() and the caller may have dropped it by then.
  RenderedPieces(nb::handle segment, TagSyntax syntax, TagSyntax native_syntax,
                 UnsupportedPolicy policy)
      : segment_object_(nb::borrow(segment)),
        syntax_(syntax),
        native_syntax_(native_syntax),
        policy_(policy) {}

  nb::str next() {
    // Once the sequence has ended or failed, each later call just stops; an error is raised once
    // and not repeated.
    if (finished_) throw nb::stop_iteration();
    try {
      if (!renderer_) {
        // The model lives on the heap, so its address stays the same when this object is moved,
        // and the renderer is built on that address.
        segment_ = std::make_unique<Segment>(to_segment(segment_object_));
        segment_object_ = nb::object();
        renderer_ = std::make_unique<SegmentRenderer>(*segment_, syntax_, native_syntax_, policy_);
      }
      // The index starts at 0 and grows by one, so equality is enough. With two pieces, calls one
      // and two use indexes 0 and 1, and the third finds 2 == 2 and stops; with none, the first
      // call stops.
      if (next_index_ == renderer_->size()) throw nb::stop_iteration();
      std::string piece;
      renderer_->append_piece(piece, next_index_++);
      return to_str_keeping_surrogates(piece);
    } catch (...) {
      // Reached by the normal end as well as by errors, since the stop above is thrown inside the
      // try. The renderer goes before the segment it was built on.
      finished_ = true;
      renderer_.reset();
      segment_.reset();
      throw;
    }
  }

 private:
  nb::object segment_object_;
  TagSyntax syntax_;
  TagSyntax native_syntax_;
  UnsupportedPolicy policy_;
  // Declared before renderer_ so that default destruction, which runs in reverse order, also
  // destroys the renderer first.
  std::unique_ptr<Segment> segment_;
  std::unique_ptr<SegmentRenderer> renderer_;
  size_t next_index_ = 0;
  bool finished_ = false;
};

RenderedPieces iter_rendered(nb::handle segment, nb::handle syntax, nb::handle native_syntax,
                             nb::handle policy) {
  // The segment's type and the three options are checked at the call itself; only the segment's
  // contents wait for the first piece.
  pavix::py::expect_exact(segment.ptr(), pavix::py::current_value(kSegment).ptr(),
                          "pavix.types.content.Segment");
  // C++ leaves the order of these conversions open, so with several bad options any of their
  // errors may be the one raised.
  return RenderedPieces(segment, to_syntax(syntax), to_syntax(native_syntax), to_policy(policy));
}

}  // namespace
}  // namespace pavix::types::bindings

PAVIX_BINDINGS(content_render) {
  using namespace pavix::types;
  using namespace pavix::types::bindings;
  using pavix::py::to_str_keeping_surrogates;
  nb::module_ sub =
      pavix::bind::submodule(m, "content", "Inline content: conversion and rendering");
  // Here and below, none() lets None through nanobind's argument matching, so the conversion code
  // decides how to answer it.
  sub.def("plain_text", &plain_text_of, nb::arg("segment").none());
  sub.def("validate", &validate_segment, nb::arg("segment").none());
  sub.def("render_segment", &render, nb::arg("segment").none(), nb::arg("syntax").none(),
          nb::arg("native_syntax").none(), nb::arg("unsupported_tags").none());
  // nanobind needs this type registered to hand the iterator returned by iter_rendered to Python.
  nb::class_<RenderedPieces> rendered_pieces_class(sub, "RenderedPieces");
  pavix::py::bind_iterator(rendered_pieces_class, &RenderedPieces::next);
  sub.def("iter_rendered", &iter_rendered, nb::arg("segment").none(), nb::arg("syntax").none(),
          nb::arg("native_syntax").none(), nb::arg("unsupported_tags").none());

  // One code at a time, for callers that render codes themselves.
  sub.def(
      "escape_text",
      [](nb::handle value, nb::handle syntax) {
        TextReader reader;
        // The view owns no characters, so reader is a named local that outlives the escaping call.
        const std::string_view text = reader.text(value);
        return to_str_keeping_surrogates(escape_text(text, to_syntax(syntax)));
      },
      nb::arg("value").none(), nb::arg("syntax").none());
  sub.def(
      "render_code",
      [](nb::handle code, nb::handle syntax, nb::handle policy) {
        // The code is converted first, so its errors come before those of a bad syntax or policy.
        const InlineCode model = code_of(code);
        return to_str_keeping_surrogates(render_code(model, to_syntax(syntax), to_policy(policy)));
      },
      nb::arg("code").none(), nb::arg("syntax").none(), nb::arg("unsupported_tags").none());
  // The temporary made by code_of lives until the whole return expression is done, so it outlasts
  // the rendering.
  sub.def(
      "xml_attributes",
      [](nb::handle code) { return to_str_keeping_surrogates(xml_attributes(code_of(code))); },
      nb::arg("code").none());
  sub.def(
      "render_tmx",
      [](nb::handle code) { return to_str_keeping_surrogates(render_tmx(code_of(code))); },
      nb::arg("code").none());
  sub.def(
      "render_xliff_2",
      [](nb::handle code) { return to_str_keeping_surrogates(render_xliff_2(code_of(code))); },
      nb::arg("code").none());
  sub.def(
      "render_idml",
      [](nb::handle code) { return to_str_keeping_surrogates(render_idml(code_of(code))); },
      nb::arg("code").none());
  sub.def(
      "render_html",
      [](nb::handle code, nb::handle policy) {
        const InlineCode model = code_of(code);
        return to_str_keeping_surrogates(render_html(model, to_policy(policy)));
      },
      nb::arg("code").none(), nb::arg("policy").none());
  // The keyword is policy here and in render_html, but unsupported_tags in render_code; callers
  // that pass it by name depend on the difference.
  sub.def(
      "unsupported",
      [](nb::handle code, nb::handle syntax, nb::handle policy) {
        const InlineCode model = code_of(code);
        return to_str_keeping_surrogates(unsupported(model, to_syntax(syntax), to_policy(policy)));
      },
      nb::arg("code").none(), nb::arg("syntax").none(), nb::arg("policy").none());
  sub.def(
      "safe_html_name",
      [](nb::handle code) { return to_str_keeping_surrogates(safe_html_name(code_of(code))); },
      nb::arg("code").none());
  sub.def(
      "html_attributes",
      [](nb::handle attributes) {
        TextReader reader;
        // Lists and subclasses of either type pass too, although the error names only tuple; other
        // iterables, such as a dict or generator, are refused before any item is read.
        if (!PyTuple_Check(attributes.ptr()) && !PyList_Check(attributes.ptr()))
          pavix::py::throw_expected("tuple", attributes.ptr());
        return to_str_keeping_surrogates(html_attributes(to_attributes(reader, attributes)));
      },
      nb::arg("attributes").none());
  sub.def(
      "unsafe_url",
      [](nb::handle value) {
        TextReader reader;
        return unsafe_url(reader.text(value));
      },
      nb::arg("value").none());
}
