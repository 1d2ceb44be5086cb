// Records of the data model made from what the XLIFF unit engine read: inline content as the
// triple (text, tag map, parts), comments, targets and whole units. Classes and enumeration
// members are looked up once per builder, so a builder serves one batch or one call.
#pragma once

#include <nanobind/nanobind.h>

#include <memory>
#include <string_view>

#include "bindings/inline_codes/segment_records.hpp"
#include "pavix/py/module_attribute.hpp"
#include "xliff/inline_codes.hpp"
#include "xliff/unit_parse.hpp"

namespace pavix::xliff::binding {

class UnitRecords {
 public:
  UnitRecords();

  // (text, tag map, parts).
  nanobind::object inline_triple(const SegmentContent& content) const {
    return segments_.triple(content);
  }
  nanobind::object status(Status status) const;
  nanobind::object comment(std::string_view text, nanobind::handle extensions) const;
  nanobind::object note_comment(const Note& note) const;
  nanobind::object target_data(nanobind::handle text, Status status, nanobind::handle tags) const;
  nanobind::object plural(nanobind::handle variant, nanobind::handle index) const;
  // Every Plural made from here on carries `rule` (a str: the Plural-Forms of the catalogue
  // the file was made from) beside its index; None: none.
  void carry_rule(nanobind::handle rule) { rule_ = nanobind::borrow(rule); }
  nanobind::object meta() const;
  // The unit's Data; `target_locale` None or empty files the target under `target`.
  nanobind::object data(const ParsedUnit& unit, nanobind::handle target_locale,
                        nanobind::handle plural, nanobind::handle extensions) const;
  nanobind::object data(nanobind::handle source, nanobind::handle target, nanobind::handle targets,
                        nanobind::handle plural, nanobind::handle tags, nanobind::handle status,
                        nanobind::handle comments, nanobind::handle extensions) const;

 private:
  nanobind::object data_class_, target_data_class_, tags_class_, target_tags_class_, comment_class_,
      plural_class_, meta_class_;
  std::shared_ptr<const py::EnumMembers::Snapshot> statuses_;
  nanobind::object rule_ = nanobind::none();
  mutable inline_codes::binding::SegmentRecords segments_;
};

// The dict of an Extensions map, in its order.
nanobind::dict extensions_dict(const Extensions& extensions);

}  // namespace pavix::xliff::binding
