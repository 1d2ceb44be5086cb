/*
 * Each call of next() pulls one parsed unit with the interpreter lock released, then builds its
 * Python id and Data with the lock held. The first call opens the package. Reaching the end or
 * hitting an exception closes the stream for good, and later calls return an invalid object.
 */
#include "bindings/idml/story_unit_stream.hpp"

#include "bindings/inline_codes/segment_records.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/keyword_call.hpp"
#include "pavix/py/module_attribute.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/text.hpp"

namespace nb = nanobind;

namespace pavix::idml::binding {
namespace {

const py::ModuleAttribute kData{"pavix.data.structure", "Data"};
const py::ModuleAttribute kTags{"pavix.data.structure", "Tags"};

}  // namespace

void StoryUnitStream::close() {
  closed_ = true;
  // A repeated call finds no units and does nothing, so the destructor can follow an explicit
  // close().
  if (units_) units_->close();
  units_.reset();
}

nb::object StoryUnitStream::next() {
  if (closed_) return nb::object();
  try {
    if (!opened_) {
      opened_ = true;
      // Copied into a C++ string while the lock is held, because the released lambda below must
      // not touch Python objects.
      const std::string path = py::utf8_copy(extractor_.attr("filepath"));
      units_ = py::run_released([&] { return std::make_unique<PackageUnits>(path); });
    }
    std::optional<StoryUnit> unit = py::run_released([&] { return units_->next(); });
    if (!unit) {
      close();
      return nb::object();
    }
    nb::object tags = nb::none();
    // Unstructured content keeps tags as None; otherwise the source side is filled and the target
    // map and parts start empty.
    if (unit->content.structured) {
      if (!records_) records_.emplace();
      auto& records = *records_;
      nb::object tag_map = records.tag_map(unit->content);
      nb::object parts = records.parts(unit->content);
      nb::dict target_map;
      nb::list target_parts;
      static const py::KeywordNames kTagNames{"source_tag_map", "target_tag_map", "source_parts",
                                              "target_parts"};
      tags = py::checked(
          py::call_by_keywords(py::current_value(kTags).ptr(), kTagNames,
                               {tag_map.ptr(), target_map.ptr(), parts.ptr(), target_parts.ptr()}));
    }
    nb::dict extensions;
    extensions["story"] = py::to_str(unit->story);
    extensions["input_format"] = "idml";
    nb::object source = py::to_str(unit->source);
    static const py::KeywordNames kNames{"source", "tags", "extensions"};
    nb::object data = py::checked(py::call_by_keywords(
        py::current_value(kData).ptr(), kNames, {source.ptr(), tags.ptr(), extensions.ptr()}));
    return nb::make_tuple(py::to_str(unit->id), data);
  } catch (...) {
    close();
    throw;
  }
}

}  // namespace pavix::idml::binding
