// `pavixcore.xliff`: the native half of the XLIFF reader. The unit stream and the record
// mapping are the reading path; the element entry points take markup serialised from an
// element tree (the element, or an ancestor and the path down to it) and reach the same
// walks.
#include <nanobind/nanobind.h>
#include <nanobind/stl/string.h>
#include <nanobind/stl/vector.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bindings/xliff/plural_roots.hpp"
#include "bindings/xliff/record_mapping.hpp"
#include "bindings/xliff/unit_records.hpp"
#include "bindings/xliff/unit_stream.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/iterator_protocol.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/text.hpp"
#include "xliff/po_header_notes.hpp"
#include "xliff/unit_fragment.hpp"

namespace nb = nanobind;

namespace {

using pavix::xliff::FileContext;
using pavix::xliff::ParsedUnit;
using pavix::xliff::SegmentContent;
using pavix::xliff::binding::RecordMapper;
using pavix::xliff::binding::UnitRecords;
using pavix::xliff::binding::UnitStream;
using pavix::xml::FragmentTree;

// Copies the bytes by pointer and size, so a NUL inside the markup does not cut it short. The copy
// belongs to C++ and can be read while the interpreter lock is released.
std::string bytes_copy(nb::bytes markup) {
  return std::string(markup.c_str(), markup.size());
}

// The markup is parsed inside run_released and the Python triple is built only after it, since
// creating Python objects needs the interpreter lock. `fast` chooses between two walks over the
// same tree.
nb::object parse_inline(nb::bytes markup, bool fast) {
  const std::string xml = bytes_copy(markup);
  // The tree is gone once the lambda returns, so the content handed out must not point into it.
  SegmentContent content = pavix::py::run_released([&] {
    const FragmentTree tree = FragmentTree::parse(xml);
    return fast ? pavix::xliff::parse_inline_fast(tree, tree.root())
                : pavix::xliff::parse_inline(tree, tree.root());
  });
  return UnitRecords().inline_triple(content);
}

// Reads the attributes while the interpreter lock is held, so that a parse can run without it. The
// context's tool_name and tool_version are not read here.
FileContext file_context(nb::handle context) {
  FileContext result;
  result.index = nb::cast<std::int64_t>(context.attr("index"));
  result.original = pavix::py::utf8_copy(context.attr("original"));
  result.source_locale = pavix::py::utf8_copy(context.attr("source_locale"));
  nb::object target = context.attr("target_locale");
  // None leaves the field at its default instead of storing an empty locale.
  if (!target.is_none()) result.target_locale = pavix::py::utf8_copy(target);
  result.data_type = pavix::py::utf8_copy(context.attr("data_type"));
  return result;
}

// One unit read from markup: `path` leads from the markup's root to the unit element.
nb::object parse_unit(nb::object extractor, nb::bytes markup, std::vector<std::uint32_t> path,
                      nb::handle context, bool version_1) {
  // Everything taken from Python (markup, context, version) is converted before run_released,
  // because the lambda may touch only C++ values.
  const std::string xml = bytes_copy(markup);
  const FileContext file = file_context(context);
  const std::string version = pavix::py::utf8_copy(extractor.attr("version"));
  ParsedUnit unit = pavix::py::run_released([&] {
    const FragmentTree tree = FragmentTree::parse(xml);
    const FragmentTree::NodeIndex element = pavix::xliff::follow_child_path(tree, path);
    // The caller's flag picks the parser. The version text read from the extractor goes to the v2
    // parser only and is not checked against the flag.
    return version_1 ? pavix::xliff::parse_trans_unit(tree, element, file)
                     : pavix::xliff::parse_v2_segment(tree, element, file, version);
  });
  UnitRecords records;
  // The plural rule is handed to `records` first, since both markup_plural and data() below work
  // through that object.
  records.carry_rule(pavix::xliff::binding::catalogue_plural_rule(extractor));
  // One dict serves both markup_plural and data(), so an entry changed while the plural is built
  // shows in the unit's data.
  nb::dict extensions = pavix::xliff::binding::extensions_dict(unit.extensions);
  nb::object plural = nb::none();
  if (version_1 && unit.plural) {
    // The dict that the extractor's attribute returns is passed on without copying, so roots
    // stored during one call can be found by a later one. A v2 segment never gets here and keeps
    // None as its plural.
    nb::dict roots = nb::borrow<nb::dict>(extractor.attr("_gettext_plural_roots"));
    plural = pavix::xliff::binding::markup_plural(roots, *unit.plural, extensions, records);
  }
  nb::object target_locale = context.attr("target_locale");
  return nb::make_tuple(pavix::py::to_str(unit.unit_id),
                        records.data(unit, target_locale, plural, extensions));
}

// Builds a mapper for this one record from what the extractor holds at the moment of the call.
// UnitStream keeps its mapper in a member instead, which suits a run of records better.
nb::object map_record(nb::object extractor, nb::handle record) {
  RecordMapper mapper(extractor.attr("version"), extractor.attr("source_locale"),
                      extractor.attr("target_locale"), extractor.attr("_gettext_plural_roots"),
                      pavix::xliff::binding::catalogue_plural_rule(extractor));
  return mapper.map_one(record);
}

}  // namespace

PAVIX_BINDINGS(xliff) {
  nb::module_ sub = pavix::bind::submodule(m, "xliff", "The native half of the XLIFF reader.");

  // The `.none()` marks let a caller pass None explicitly as well as leave the argument out.
  auto unit_stream_class = nb::class_<UnitStream>(sub, "UnitStream")
                               .def(nb::init<nb::object, nb::handle, nb::handle, nb::handle>(),
                                    nb::arg("extractor"), nb::arg("projection").none() = nb::none(),
                                    nb::arg("native_syntax").none() = nb::none(),
                                    nb::arg("records").none() = nb::none());
  pavix::py::bind_iterator(unit_stream_class, &UnitStream::next);
  unit_stream_class.def("close", &UnitStream::close);

  sub.def("map_record", &map_record, nb::arg("extractor"), nb::arg("record"));
  sub.def(
      "native_status",
      [](nb::handle value) {
        // `word` is a view, not a copy, so it is used up within the call, while the argument keeps
        // its string alive.
        const std::string_view word = pavix::py::utf8_view(value);
        return UnitRecords().status(pavix::xliff::status_from_word(word));
      },
      nb::arg("value"));
  sub.def(
      "native_unit_comments",
      [](nb::dict extensions) {
        return pavix::xliff::binding::take_unit_notes(extensions, UnitRecords());
      },
      nb::arg("extensions"));
  sub.def(
      "native_gettext_plural",
      [](nb::dict roots, nb::handle unit_id, nb::handle source, nb::dict extensions) {
        // Works on a fresh UnitRecords that no plural rule was carried into, unlike parse_unit,
        // and passes no value for the optional argument before it.
        return pavix::xliff::binding::record_plural(roots, pavix::py::utf8_view(unit_id), source,
                                                    extensions, std::nullopt, UnitRecords());
      },
      nb::arg("roots"), nb::arg("unit_id"), nb::arg("source"), nb::arg("extensions"));
  sub.def("parse_inline", &parse_inline, nb::arg("markup"), nb::arg("fast"));
  sub.def("parse_unit", &parse_unit, nb::arg("extractor"), nb::arg("markup"), nb::arg("path"),
          nb::arg("context"), nb::arg("version_1"));
  sub.def(
      "has_fuzzy_flag",
      [](nb::dict extensions) {
        nb::object flags = pavix::py::dict_lookup(extensions, nb::str("flags"));
        // A missing key gives an empty object, which ends the test with false before the text is
        // read.
        return flags && pavix::xliff::has_fuzzy_flag(pavix::py::utf8_view(flags));
      },
      nb::arg("extensions"));
  sub.def(
      "read_po_header_notes",
      [](const std::string& path) {
        // The path is already a C++ string here, so the file can be read without the interpreter
        // lock; the list is built afterwards.
        auto notes =
            pavix::py::run_released([&] { return pavix::xliff::read_po_header_notes(path); });
        nb::list result;
        for (const auto& [key, value] : notes) {
          // Pairs in a list keep the order of the notes and any repeated key, which a dict would
          // merge.
          result.append(nb::make_tuple(pavix::py::to_str(key), pavix::py::to_str(value)));
        }
        return result;
      },
      nb::arg("path"));
}
