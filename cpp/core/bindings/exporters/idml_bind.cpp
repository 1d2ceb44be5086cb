// pavixcore.exporters_idml: the IDML exporter's per-unit and per-member work. A source
// package is opened and checked once; the document's translations are spooled per output
// locale, Story and paragraph; each output package is written into the atomic output's
// descriptor.
#include <nanobind/nanobind.h>
#include <nanobind/stl/optional.h>
#include <nanobind/stl/pair.h>
#include <nanobind/stl/string.h>
#include <nanobind/stl/vector.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bindings/exporters/unit_pairs.hpp"
#include "bindings/io/output_file.hpp"
#include "exporters/idml_export.hpp"
#include "idml/preflight.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/borrow_guard.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/data_model_classes.hpp"
#include "pavix/py/selected_target.hpp"
#include "pavix/py/text.hpp"
#include "pavix/zip/archive.hpp"

namespace nb = nanobind;
namespace py = pavix::py;

namespace {

using pavix::ErrorCode;
using pavix::throw_error;
using pavix::exporters::CancellationCheck;
using pavix::exporters::TargetRun;
using pavix::exporters::binding::cancellation_check;
using pavix::exporters::binding::for_each_unit;

// A source package, opened and checked, with its members in directory order.
class SourcePackage {
 public:
  explicit SourcePackage(const std::string& path) : archive_(pavix::zip::Archive::open_file(path)) {
    pavix::idml::preflight_package(path, archive_);
    for (std::uint64_t index = 0; index < archive_.size(); ++index) {
      entries_.push_back(archive_.entry(index));
    }
  }
  const pavix::zip::Archive& archive() const { return archive_; }
  const std::vector<pavix::zip::Entry>& entries() const { return entries_; }

 private:
  pavix::zip::Archive archive_;
  std::vector<pavix::zip::Entry> entries_;
};

// The target's inline parts as runs: the text inside each character-style code pair under
// that pair's style, the text outside every pair under "".
std::vector<TargetRun> runs_of(nb::handle parts, nb::handle tag_map) {
  const nb::object text_part = py::current_value(py::model_class(py::ModelClass::text_part));
  const nb::object code_part = py::current_value(py::model_class(py::ModelClass::code_part));
  std::vector<TargetRun> runs;
  std::optional<std::string> style;
  auto append = [&](std::string_view text) {
    if (runs.empty()) runs.push_back({style.value_or(""), ""});
    runs.back().text += text;
  };
  for (nb::handle part : parts) {
    if (nb::isinstance(part, text_part)) {
      append(py::utf8_view(part.attr("value")));
      continue;
    }
    if (!nb::isinstance(part, code_part)) {
      throw_error(ErrorCode::inline_part_expected);
    }
    if (tag_map.is_none()) continue;
    nb::object entry = tag_map.attr("get")(part.attr("ref"));
    if (entry.is_none()) continue;
    const std::string type(py::utf8_view(entry.attr("type")));
    if (type.ends_with(".open")) {
      nb::object value = entry.attr("attributes").attr("get")("style", "");
      style = std::string(py::utf8_view(value));
      runs.push_back({*style, ""});
    } else if (type.ends_with(".close") && style) {
      style.reset();
      runs.push_back({"", ""});
    }
  }
  std::erase_if(runs, [](const TargetRun& run) { return run.text.empty(); });
  // Plain texts split only by codes that are not ranges are one run.
  std::vector<TargetRun> merged;
  for (TargetRun& run : runs) {
    if (!merged.empty() && run.style.empty() && merged.back().style.empty()) {
      merged.back().text += run.text;
    } else {
      merged.push_back(std::move(run));
    }
  }
  return merged;
}

struct Candidate {
  nb::object text, parts, tag_map;
};

// The translations of one IDML export. Its methods run interpreter code in the middle (the
// document's iterator, the cancellation test), which lets other threads in: every method and
// close() borrow the spool, so a close() from another thread while the export is inside it is
// refused ("Already borrowed") instead of closing the store under it. Once closed (between
// two calls), every method names the spool as closed.
class ReplacementSpool {
 public:
  void spool_units(nb::handle items, const std::vector<std::string>& keys,
                   std::optional<std::string> document_locale, nb::object cancellation) {
    const py::BorrowFlag::Exclusive busy(borrow_);
    expect_open();
    const CancellationCheck check = cancellation_check(std::move(cancellation));
    const bool multi = !(keys.size() == 1 && keys.front().empty());
    std::uint64_t count = 0;
    for_each_unit(items, check, [&](std::string_view unit_id, nb::handle unit) {
      if (++count > pavix::exporters::kMaxTranslationUnits) {
        throw_error(ErrorCode::idml_too_many_units, pavix::exporters::kMaxTranslationUnits);
      }
      if (unit_id.size() > pavix::exporters::kMaxUnitIdBytes) {
        throw_error(ErrorCode::idml_unit_id_too_long);
      }
      nb::object story_value = unit.attr("extensions").attr("get")("story", "");
      const std::string story(py::utf8_view(story_value));
      std::optional<std::int64_t> paragraph;
      if (!story.empty()) {
        pavix::idml::validate_member_name(story, "IDML translation story path");
        paragraph = pavix::exporters::paragraph_index(unit_id, story);
      }
      for (const std::string& key : keys) {
        const std::optional<Candidate> candidate =
            select(unit, unit_id, key, multi, document_locale);
        if (!candidate || candidate->text.is_none()) continue;
        pavix::exporters::ReplacementPlan plan;
        plan.target_text = std::string(py::utf8_view(candidate->text));
        if (plan.target_text.empty()) continue;
        if (!paragraph) {
          // No Story paragraph to put it in: a translation the package would drop.
          if (!placeless_) placeless_ = std::string(unit_id);
          break;
        }
        plan.paragraph = *paragraph;
        if (!candidate->parts.is_none() && PyObject_IsTrue(candidate->parts.ptr()) == 1) {
          plan.runs = runs_of(candidate->parts, candidate->tag_map);
        }
        std::optional<std::string> earlier = store_.put(key, story, plan, unit_id);
        if (earlier && !clash_) clash_.emplace(std::move(*earlier), std::string(unit_id));
      }
    });
  }

  void write_package(const SourcePackage& source, nb::handle output, const std::string& locale,
                     nb::object cancellation) {
    const py::BorrowFlag::Exclusive busy(borrow_);
    expect_open();
    const pavix::io::binding::WriterTarget into(output);
    const CancellationCheck check = cancellation_check(std::move(cancellation));
    pavix::exporters::write_idml_package(source.archive(), source.entries(), into.descriptor(),
                                         store_, locale, check);
  }

  // The first translated unit that names no Story paragraph: known before any writing.
  std::optional<std::string> first_placeless() {
    const py::BorrowFlag::Exclusive busy(borrow_);
    expect_open();
    return placeless_;
  }
  // The first pair (earlier unit, later unit) whose different translations aim at one
  // paragraph: known before any writing.
  std::optional<std::pair<std::string, std::string>> first_clash() {
    const py::BorrowFlag::Exclusive busy(borrow_);
    expect_open();
    return clash_;
  }
  // Once the package of `locale` is written: the first translated unit whose paragraph the
  // package lacks.
  std::optional<std::string> first_unplaced(const std::string& locale) {
    const py::BorrowFlag::Exclusive busy(borrow_);
    expect_open();
    return store_.first_untaken(locale);
  }

  bool has_story(const std::string& locale, const std::string& story) {
    const py::BorrowFlag::Exclusive busy(borrow_);
    expect_open();
    return store_.has_story(locale, story);
  }
  void close() {
    const py::BorrowFlag::Exclusive busy(borrow_);
    closed_ = true;
    store_.close();
  }

 private:
  // The unit's translation for `key` by the writers' one rule: in a single output the
  // document's own locale is written, in per-locale output the locale `key`.
  static std::optional<Candidate> select(nb::handle unit, std::string_view unit_id,
                                         const std::string& key, bool multi,
                                         const std::optional<std::string>& document_locale) {
    const nb::object document =
        document_locale ? nb::object(py::to_str(*document_locale)) : nb::none();
    const nb::object locale = multi ? nb::object(py::to_str(key)) : document;
    const py::SelectedTarget chosen =
        py::selected_target(unit.ptr(), locale.ptr(), document.ptr(), unit_id);
    if (chosen.entry) {
      nb::handle entry(chosen.entry.get());
      nb::object tags = entry.attr("tags");
      if (tags.is_none()) return Candidate{entry.attr("text"), nb::none(), nb::none()};
      return Candidate{entry.attr("text"), tags.attr("parts"), tags.attr("tag_map")};
    }
    if (chosen.text.get() == Py_None) return std::nullopt;
    nb::object tags = unit.attr("tags");
    nb::object own = nb::borrow(chosen.text.get());
    if (tags.is_none()) return Candidate{own, nb::none(), nb::none()};
    return Candidate{own, tags.attr("target_parts"), tags.attr("target_tag_map")};
  }

  void expect_open() const {
    if (closed_) throw_error(ErrorCode::idml_export_spool_closed);
  }

  py::BorrowFlag borrow_;
  bool closed_ = false;
  pavix::exporters::ReplacementStore store_;
  std::optional<std::string> placeless_;
  std::optional<std::pair<std::string, std::string>> clash_;
};

}  // namespace

PAVIX_BINDINGS(exporters_idml) {
  nb::module_ sub =
      pavix::bind::submodule(m, "exporters_idml", "Translated copies of IDML packages");
  nb::class_<SourcePackage>(sub, "SourcePackage")
      .def(nb::init<const std::string&>(), nb::arg("path"));
  nb::class_<ReplacementSpool>(sub, "ReplacementSpool")
      .def(nb::init<>())
      .def("spool_units", &ReplacementSpool::spool_units, nb::arg("items"), nb::arg("keys"),
           nb::arg("document_locale").none(), nb::arg("cancellation").none())
      .def("write_package", &ReplacementSpool::write_package, nb::arg("source"), nb::arg("output"),
           nb::arg("locale"), nb::arg("cancellation").none())
      .def("first_placeless", &ReplacementSpool::first_placeless)
      .def("first_clash", &ReplacementSpool::first_clash)
      .def("first_unplaced", &ReplacementSpool::first_unplaced, nb::arg("locale"))
      .def("has_story", &ReplacementSpool::has_story, nb::arg("locale"), nb::arg("story"))
      .def("close", &ReplacementSpool::close);
  sub.attr("MAX_TRANSLATION_UNITS") = pavix::exporters::kMaxTranslationUnits;
  sub.attr("MAX_UNIT_ID_BYTES") = pavix::exporters::kMaxUnitIdBytes;
  sub.attr("MAX_OUTPUT_STORY_BYTES") = pavix::exporters::kMaxOutputStoryBytes;
}
