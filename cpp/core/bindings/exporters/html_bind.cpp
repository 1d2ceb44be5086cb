// pavixcore.exporters_html: the HTML exporter's per-unit and per-byte work. The minimal page
// takes a document's unit pairs; the export spool indexes a source page (pass 1), takes the
// units' translations and writes the translated page (pass 2) into the atomic output's
// descriptor. Inline content is rendered with the inline-code engine's HTML rules.
#include <nanobind/nanobind.h>
#include <nanobind/stl/optional.h>
#include <nanobind/stl/string.h>

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "bindings/exporters/unit_pairs.hpp"
#include "bindings/io/output_file.hpp"
#include "bindings/types/content_from_python.hpp"
#include "exporters/html_export.hpp"
#include "html/element_units.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/borrow_guard.hpp"
#include "pavix/py/selected_target.hpp"
#include "pavix/py/text.hpp"
#include "types/markup_rendering.hpp"

namespace nb = nanobind;
namespace py = pavix::py;

namespace {

using pavix::exporters::CancellationCheck;
using pavix::exporters::binding::cancellation_check;
using pavix::exporters::binding::for_each_unit;

// An element a block's text runs around (a nested block, a list, a division): a standalone
// code of no code text whose name is no inline tag, as the HTML reader makes it.
bool is_nested_element(const pavix::types::InlineCode& code) {
  const auto& payload = code.native.payload;
  return code.kind == pavix::types::CodeKind::Standalone && payload &&
         (payload->empty() || *payload == pavix::exporters::kNestedElementMark) &&
         !pavix::html::is_inline_tag(code.native.name);
}

// A code that carries stored native text did not come from the HTML reader (its codes are
// tag names only): that text is shown as text, escaped, never written as markup. An element
// the block's text runs around is written as `nested_mark` (nothing on a page of its own).
void payloads_as_text(pavix::types::Segment& segment, std::string_view nested_mark) {
  std::unordered_map<std::string, std::string> payloads;
  std::erase_if(segment.codes, [&](auto& entry) {
    if (!entry.second.native.payload) return false;
    if (!nested_mark.empty() && is_nested_element(entry.second)) {
      entry.second.native.payload = std::string(nested_mark);
      return false;
    }
    payloads.emplace(entry.first, *entry.second.native.payload);
    return true;
  });
  if (payloads.empty()) return;
  for (pavix::types::Part& part : segment.parts) {
    if (!part.is_code) continue;
    if (const auto found = payloads.find(part.value); found != payloads.end()) {
      part = pavix::types::Part{false, found->second};
    }
  }
}

// The unit's source, or its selected translation, as a segment of inline content: a
// translation of Data.targets has its codes in its own tags. None when the unit has no tags.
// The elements its text runs around are written as `nested_mark`.
std::optional<pavix::types::Segment> inline_segment(nb::handle unit,
                                                    const py::SelectedTarget* target,
                                                    std::string_view nested_mark = {}) {
  const bool is_target = target && target->text.get() != Py_None;
  nb::object text = is_target ? nb::borrow(target->text.get()) : nb::object(unit.attr("source"));
  nb::object tags;
  nb::object parts;
  nb::object tag_map;
  if (is_target && target->entry) {
    tags = nb::borrow(target->entry.get()).attr("tags");
    if (!tags.is_none()) {
      parts = tags.attr("parts");
      tag_map = tags.attr("tag_map");
    }
  } else {
    tags = unit.attr("tags");
    if (!tags.is_none()) {
      parts = tags.attr(is_target ? "target_parts" : "source_parts");
      tag_map = tags.attr(is_target ? "target_tag_map" : "source_tag_map");
    }
  }
  if (tags.is_none()) return std::nullopt;
  using pavix::types::TagSyntax;
  pavix::types::Segment segment =
      pavix::types::bindings::legacy_segment(text, parts, tag_map, TagSyntax::Html);
  payloads_as_text(segment, nested_mark);
  return segment;
}

// The ids of the elements a segment's text runs around, in the order its parts place them.
std::vector<std::string> nested_elements(const pavix::types::Segment& segment) {
  std::vector<std::string> out;
  const pavix::types::CodeIndex codes(segment);
  for (const pavix::types::Part& part : segment.parts) {
    if (!part.is_code) continue;
    const pavix::types::InlineCode* code = codes.find(part.value);
    if (code != nullptr && is_nested_element(*code)) out.push_back(code->id);
  }
  return out;
}

// The names of those elements, for a refusal.
std::string nested_names(const pavix::types::Segment& segment) {
  std::string out;
  const pavix::types::CodeIndex codes(segment);
  for (const std::string& id : nested_elements(segment)) {
    if (!out.empty()) out += ", ";
    for (const auto& [reference, code] : segment.codes)
      if (code.id == id) out += code.native.name;
  }
  return out;
}

// The translation keeps the source's order of the elements its text runs around: pass 2 writes
// each where the page has it. A translation that names them by ids of its own (read back from
// XLIFF or TMX) is taken in its order.
bool keeps_nested_order(const pavix::types::Segment& source,
                        const pavix::types::Segment& translation) {
  const std::vector<std::string> before = nested_elements(source);
  const std::vector<std::string> after = nested_elements(translation);
  if (before == after) return true;
  if (before.size() != after.size()) return false;
  return std::none_of(after.begin(), after.end(), [&](const std::string& id) {
    return std::find(before.begin(), before.end(), id) != before.end();
  });
}

// The unit's source, or its selected translation, with its inline codes rendered back into
// HTML elements.
std::string rebuild_inline(nb::handle unit, const py::SelectedTarget* target,
                           std::string_view nested_mark = {}) {
  std::optional<pavix::types::Segment> segment = inline_segment(unit, target, nested_mark);
  if (!segment) {
    const bool is_target = target && target->text.get() != Py_None;
    nb::object text = is_target ? nb::borrow(target->text.get()) : nb::object(unit.attr("source"));
    return pavix::exporters::escape_html(py::utf8_view(text));
  }
  using pavix::types::TagSyntax;
  return pavix::types::render_segment(*segment, TagSyntax::Html, TagSyntax::Html,
                                      pavix::types::UnsupportedPolicy::Error);
}

bool has_image_code(const pavix::types::Segment& segment) {
  return std::any_of(segment.codes.begin(), segment.codes.end(), [](const auto& entry) {
    return entry.second.semantic == pavix::types::Semantic::Image;
  });
}

bool has_source_parts(nb::handle unit) {
  nb::object tags = unit.attr("tags");
  return !tags.is_none() && PyObject_IsTrue(tags.attr("source_parts").ptr()) == 1;
}

void write_minimal_page(nb::handle items, nb::handle output, nb::handle language,
                        nb::object cancellation, nb::handle target_locale) {
  const pavix::io::binding::WriterTarget into(output);
  const CancellationCheck check = cancellation_check(std::move(cancellation));
  pavix::exporters::MinimalPage page(check);
  for_each_unit(items, check, [&](std::string_view unit_id, nb::handle unit) {
    const py::SelectedTarget target = py::selected_target(unit.ptr(), target_locale.ptr(), unit_id);
    const bool translated = target.text.get() != Py_None;
    nb::object text = translated ? nb::borrow(target.text.get()) : nb::object(unit.attr("source"));
    if (unit_id.find("meta.") != std::string_view::npos) {
      nb::object name = unit.attr("extensions").attr("get")("meta_name", "");
      page.add_meta(py::utf8_view(name), py::utf8_view(text));
      return;
    }
    if (unit_id.find("img.alt") != std::string_view::npos) return;  // no image to carry it
    const std::string tag = pavix::exporters::minimal_page_tag(unit_id);
    if (has_source_parts(unit)) {
      page.add_block(tag, rebuild_inline(unit, translated ? &target : nullptr));
    } else {
      page.add_block(tag, pavix::exporters::escape_html(py::utf8_view(text)));
    }
  });
  page.write(into.descriptor(), py::utf8_view(language));
}

// The spool of one source-preserving export. Its methods run interpreter code in the middle
// (the document's iterator, the cancellation test), which lets other threads in: every method
// and close() borrow the spool, so a close() from another thread while the export is inside
// it is refused ("Already borrowed") instead of taking the SQLite handle from under it.
class ExportSpool {
 public:
  explicit ExportSpool(nb::object cancellation)
      : check_(cancellation_check(std::move(cancellation))), spool_(check_) {}

  bool index_source(const std::string& source) {
    const py::BorrowFlag::Exclusive busy(borrow_);
    expect_open();
    source_ = source;
    return spool_.index_source(source);
  }

  void add_units(nb::handle items, nb::handle target_locale) {
    const py::BorrowFlag::Exclusive busy(borrow_);
    expect_open();
    for_each_unit(items, check_, [&](std::string_view unit_id, nb::handle unit) {
      const py::SelectedTarget target =
          py::selected_target(unit.ptr(), target_locale.ptr(), unit_id);
      if (target.text.get() == Py_None) {
        spool_.drop_replacement(unit_id);
        return;
      }
      const std::string_view text = py::utf8_view(target.text.get());
      bool keeps_source = text == py::utf8_view(unit.attr("source"));
      std::optional<pavix::exporters::BlockMarkup> rendered;
      if (has_source_parts(unit)) {
        using pavix::exporters::kNestedElementMark;
        std::optional<pavix::types::Segment> segment =
            inline_segment(unit, &target, kNestedElementMark);
        if (segment) {
          const std::optional<pavix::types::Segment> source =
              inline_segment(unit, nullptr, kNestedElementMark);
          if (source && !keeps_nested_order(*source, *segment))
            pavix::throw_error(pavix::ErrorCode::html_nested_elements_reordered, unit_id, source_,
                               nested_names(*source));
        }
        const std::vector<pavix::html::KeptMarkup> kept = spool_.kept_markup(unit_id);
        // Whether the translation renders as the source does, the block's comments aside.
        std::optional<bool> as_source;
        if (segment) {
          std::vector<std::string> images;
          if (has_image_code(*segment)) images = spool_.image_codes(unit_id);
          if (keeps_source && !kept.empty()) {
            as_source = pavix::exporters::render_block_markup(*segment, images).markup ==
                        rebuild_inline(unit, nullptr, kNestedElementMark);
          }
          rendered = pavix::exporters::render_block_markup(std::move(*segment), images, kept);
        } else {
          rendered = pavix::exporters::BlockMarkup{pavix::exporters::escape_html(text), {}};
          as_source = rendered->markup == rebuild_inline(unit, nullptr);
          for (const pavix::html::KeptMarkup& markup : kept) rendered->markup += markup.markup;
        }
        keeps_source =
            keeps_source &&
            (as_source ? *as_source
                       : rendered->markup == rebuild_inline(unit, nullptr, kNestedElementMark));
      }
      spool_.put_replacement(unit_id, text, rendered, keeps_source);
    });
  }

  std::optional<std::string> first_unplaced() {
    const py::BorrowFlag::Exclusive busy(borrow_);
    expect_open();
    return spool_.first_unplaced();
  }

  void write_document(const std::string& source, nb::handle output,
                      std::optional<std::string> target_locale) {
    const py::BorrowFlag::Exclusive busy(borrow_);
    expect_open();
    const pavix::io::binding::WriterTarget into(output);
    spool_.write_document(source, into.descriptor(), target_locale);
  }

  void close() {
    const py::BorrowFlag::Exclusive busy(borrow_);
    closed_ = true;
    spool_.close();
  }

 private:
  void expect_open() const {
    if (closed_) pavix::throw_error(pavix::ErrorCode::html_export_spool_closed);
  }

  py::BorrowFlag borrow_;
  bool closed_ = false;
  std::string source_;  // the page, for messages
  CancellationCheck check_;
  pavix::exporters::HtmlExportSpool spool_;
};

}  // namespace

PAVIX_BINDINGS(exporters_html) {
  nb::module_ sub =
      pavix::bind::submodule(m, "exporters_html", "Minimal and source-preserving HTML pages");
  sub.def("write_minimal_page", &write_minimal_page, nb::arg("items"), nb::arg("output"),
          nb::arg("language"), nb::arg("cancellation").none(),
          nb::arg("target_locale").none() = nb::none());
  sub.def(
      "minimal_page_tag",
      [](nb::handle unit_id) { return pavix::exporters::minimal_page_tag(py::utf8_view(unit_id)); },
      nb::arg("unit_id"));
  nb::class_<ExportSpool>(sub, "ExportSpool")
      .def(nb::init<nb::object>(), nb::arg("cancellation").none())
      .def("index_source", &ExportSpool::index_source, nb::arg("source"))
      .def("add_units", &ExportSpool::add_units, nb::arg("items"),
           nb::arg("target_locale").none() = nb::none())
      .def("first_unplaced", &ExportSpool::first_unplaced)
      .def("write_document", &ExportSpool::write_document, nb::arg("source"), nb::arg("output"),
           nb::arg("target_locale").none())
      .def("close", &ExportSpool::close);
  sub.attr("MAX_SPOOL_BYTES") = pavix::exporters::kHtmlExportSpoolBytes;
  sub.attr("READ_CHUNK_BYTES") = pavix::exporters::kHtmlReadChunkBytes;
}
