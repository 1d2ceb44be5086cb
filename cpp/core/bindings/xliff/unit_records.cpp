#include "bindings/xliff/unit_records.hpp"

#include <string>

#include "pavix/common/errors.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/keyword_call.hpp"
#include "pavix/py/short_str_cache.hpp"
#include "pavix/py/text.hpp"

namespace nb = nanobind;

namespace pavix::xliff::binding {
namespace {

const py::ModuleAttribute kData{"pavix.data.structure", "Data"};
const py::ModuleAttribute kTargetData{"pavix.data.structure", "TargetData"};
const py::ModuleAttribute kTags{"pavix.data.structure", "Tags"};
const py::ModuleAttribute kTargetTags{"pavix.data.structure", "TargetTags"};
const py::ModuleAttribute kTextPart{"pavix.data.structure", "TextPart"};
const py::ModuleAttribute kCodePart{"pavix.data.structure", "CodePart"};
const py::ModuleAttribute kComment{"pavix.data.structure", "Comment"};
const py::ModuleAttribute kPlural{"pavix.data.structure", "Plural"};
const py::ModuleAttribute kMeta{"pavix.data.structure", "Meta"};
const py::ModuleAttribute kTieData{"pavix.data.tag_types", "TieData"};

const py::EnumMembers kStatuses{"pavix.data.structure",
                                "TranslationStatus",
                                {std::begin(kStatusValues), std::end(kStatusValues)}};
const py::EnumMembers kTieTypes{
    "pavix.data.tag_types", "TieType", {std::begin(kTieTypeValues), std::end(kTieTypeValues)}};

nb::object optional_str(const std::optional<std::string>& text) {
  return text ? nb::object(py::to_str(*text)) : nb::none();
}

// Code ids, pair ids and attribute names repeat from unit to unit: shared small strs.
nb::object short_text(std::string_view text) {
  return py::checked(py::short_str(text));
}

// The extension keys the unit engine writes, made once; any other key is made per unit.
nb::object extension_key(std::string_view key) {
  static constexpr std::string_view kKnown[] = {
      "resource",       "resource_index", "unit_id",         "data_type",
      "space",          "xliff_restype",  "segment_id",      "xliff_version",
      "po_msgid",       "po_msgctxt",     "po_msgid_plural", "gettext_index",
      "po_entry_index", "flags",          "references",      "po_previous"};
  static PyObject* interned[std::size(kKnown)] = {};
  for (std::size_t i = 0; i < std::size(kKnown); ++i) {
    if (kKnown[i] != key) continue;
    if (!interned[i]) {
      interned[i] = PyUnicode_InternFromString(std::string(key).c_str());
      if (!interned[i]) throw nb::python_error();
    }
    return nb::borrow(interned[i]);
  }
  return py::to_str(key);
}

}  // namespace

nb::dict extensions_dict(const Extensions& extensions) {
  nb::dict dict;
  for (const auto& [key, value] : extensions.entries()) {
    dict[extension_key(key)] = py::to_str(value);
  }
  return dict;
}

UnitRecords::UnitRecords()
    : data_class_(py::current_value(kData)),
      target_data_class_(py::current_value(kTargetData)),
      tags_class_(py::current_value(kTags)),
      target_tags_class_(py::current_value(kTargetTags)),
      text_part_class_(py::current_value(kTextPart)),
      code_part_class_(py::current_value(kCodePart)),
      tie_data_class_(py::current_value(kTieData)),
      comment_class_(py::current_value(kComment)),
      plural_class_(py::current_value(kPlural)),
      meta_class_(py::current_value(kMeta)),
      statuses_(py::current_members(kStatuses)),
      tie_types_(py::current_members(kTieTypes)) {}

nb::object UnitRecords::status(Status status) const {
  return nb::borrow(statuses_->member(static_cast<std::size_t>(status)));
}

nb::object UnitRecords::tie_data(const InlineCode& code) const {
  nb::dict attributes;
  for (const auto& [name, value] : code.attributes)
    attributes[py::to_str(name)] = py::to_str(value);
  nb::object id = py::to_str(code.id);
  nb::object type = tie_type(code.type);
  nb::object attribute_data = py::to_str(code.attribute_data);
  nb::object position = nb::int_(code.position);
  nb::object order = nb::int_(code.order);
  nb::object pair_id = code.pair_id ? short_text(*code.pair_id) : nb::none();
  nb::object original_name = py::to_str(code.original_name);
  nb::object original_text = optional_str(code.original_text);
  static const py::KeywordNames kNames{"id",           "type",  "attributes", "attribute_data",
                                       "position",     "order", "pair_id",    "original_name",
                                       "original_text"};
  return py::checked(py::call_by_keywords(
      tie_data_class_.ptr(), kNames,
      {id.ptr(), type.ptr(), attributes.ptr(), attribute_data.ptr(), position.ptr(), order.ptr(),
       pair_id.ptr(), original_name.ptr(), original_text.ptr()}));
}

nb::object UnitRecords::tie_type(std::string_view value) const {
  for (std::size_t i = 0; i < std::size(kTieTypeValues); ++i) {
    if (value == kTieTypeValues[i]) return nb::borrow(tie_types_->member(i));
  }
  throw RuntimeError("no TieType member for " + std::string(value));
}

nb::object UnitRecords::tag_map(const SegmentContent& content) const {
  nb::dict map;
  for (const InlineCode& code : content.codes) map[short_text(code.id)] = tie_data(code);
  return map;
}

nb::object UnitRecords::parts(const SegmentContent& content) const {
  nb::list parts;
  for (const SegmentPart& part : content.parts) {
    if (part.is_code) {
      nb::object ref = short_text(part.value);
      parts.append(py::checked(py::call_positional(code_part_class_.ptr(), {ref.ptr()})));
    } else {
      nb::object value = py::to_str(part.value);
      parts.append(py::checked(py::call_positional(text_part_class_.ptr(), {value.ptr()})));
    }
  }
  return parts;
}

nb::object UnitRecords::inline_triple(const SegmentContent& content) const {
  return nb::make_tuple(py::to_str(content.text), tag_map(content), parts(content));
}

nb::object UnitRecords::comment(std::string_view text, nb::handle extensions) const {
  nb::object context = py::to_str(text);
  if (!extensions) {
    static const py::KeywordNames kNames{"context"};
    return py::checked(py::call_by_keywords(comment_class_.ptr(), kNames, {context.ptr()}));
  }
  static const py::KeywordNames kNames{"context", "extensions"};
  return py::checked(
      py::call_by_keywords(comment_class_.ptr(), kNames, {context.ptr(), extensions.ptr()}));
}

nb::object UnitRecords::note_comment(const Note& note) const {
  nb::dict extensions;
  extensions["po_comment_kind"] = note.translator ? "translator" : "extracted";
  return comment(note.text, extensions);
}

nb::object UnitRecords::target_data(nb::handle text, Status status, nb::handle tags) const {
  nb::object status_member = this->status(status);
  static const py::KeywordNames kNames{"text", "status", "tags"};
  return py::checked(py::call_by_keywords(target_data_class_.ptr(), kNames,
                                          {text.ptr(), status_member.ptr(), tags.ptr()}));
}

nb::object UnitRecords::plural(nb::handle variant, nb::handle index) const {
  nb::dict extensions;
  extensions["gettext_index"] = index;
  static const py::KeywordNames kNames{"variant", "extensions"};
  return py::checked(
      py::call_by_keywords(plural_class_.ptr(), kNames, {variant.ptr(), extensions.ptr()}));
}

nb::object UnitRecords::meta() const {
  return py::checked(PyObject_CallNoArgs(meta_class_.ptr()));
}

nb::object UnitRecords::data(nb::handle source, nb::handle target, nb::handle targets,
                             nb::handle plural, nb::handle tags, nb::handle status,
                             nb::handle comments, nb::handle extensions) const {
  nb::object meta = this->meta();
  static const py::KeywordNames kNames{"source", "target", "targets",  "plural",    "tags",
                                       "meta",   "status", "comments", "extensions"};
  return py::checked(
      py::call_by_keywords(data_class_.ptr(), kNames,
                           {source.ptr(), target.ptr(), targets.ptr(), plural.ptr(), tags.ptr(),
                            meta.ptr(), status.ptr(), comments.ptr(), extensions.ptr()}));
}

nb::object UnitRecords::data(const ParsedUnit& unit, nb::handle target_locale, nb::handle plural,
                             nb::handle extensions) const {
  nb::object tags = nb::none();
  if (!unit.source.codes.empty() || !unit.target.codes.empty()) {
    static const py::KeywordNames kNames{"source_tag_map", "target_tag_map", "source_parts",
                                         "target_parts"};
    nb::object source_map = tag_map(unit.source), target_map = tag_map(unit.target);
    nb::object source_parts = parts(unit.source), target_parts = parts(unit.target);
    tags = py::checked(py::call_by_keywords(
        tags_class_.ptr(), kNames,
        {source_map.ptr(), target_map.ptr(), source_parts.ptr(), target_parts.ptr()}));
  }
  nb::dict targets;
  nb::object target = nb::none();
  const bool has_locale = !target_locale.is_none() && PyObject_IsTrue(target_locale.ptr()) == 1;
  if (unit.has_target) {
    nb::object text = py::to_str(unit.target.text);
    if (has_locale) {
      nb::object target_tags = nb::none();
      if (!unit.target.codes.empty() || !unit.target.parts.empty()) {
        nb::object map = tag_map(unit.target);
        nb::object target_parts = parts(unit.target);
        static const py::KeywordNames kNames{"tag_map", "parts"};
        target_tags = py::checked(py::call_by_keywords(target_tags_class_.ptr(), kNames,
                                                       {map.ptr(), target_parts.ptr()}));
      }
      targets[target_locale] = target_data(text, unit.target_status, target_tags);
    } else {
      target = text;
    }
  }
  nb::list comments;
  for (const Note& note : unit.notes) comments.append(note_comment(note));
  nb::object source = py::to_str(unit.source.text);
  nb::object status = this->status(unit.status);
  return data(source, target, targets, plural, tags, status, comments, extensions);
}

}  // namespace pavix::xliff::binding
