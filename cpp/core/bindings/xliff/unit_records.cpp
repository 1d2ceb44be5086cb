/*
 * Builds the data-model objects by calling their Python classes with keyword arguments, which
 * needs the interpreter lock. The constructor fetches the classes and status members once, and the
 * methods then use those. The `data` overload for a ParsedUnit makes tags, targets, comments and
 * status first and ends in the overload that takes the fields one by one. A Python error in these
 * calls surfaces as a C++ exception through py::checked.
 */
#include "bindings/xliff/unit_records.hpp"

#include <string>

#include "pavix/py/checked.hpp"
#include "pavix/py/data_model_classes.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/keyword_call.hpp"
#include "pavix/py/text.hpp"
#include "po/plural_rule.hpp"

namespace nb = nanobind;

namespace pavix::xliff::binding {
namespace {

// Only handles to the classes; the constructor reads the class objects through them.
const ::pavix::py::ModuleAttribute& kData = ::pavix::py::model_class(::pavix::py::ModelClass::data);
const ::pavix::py::ModuleAttribute& kTargetData =
    ::pavix::py::model_class(::pavix::py::ModelClass::target_data);
const ::pavix::py::ModuleAttribute& kTags = ::pavix::py::model_class(::pavix::py::ModelClass::tags);
const ::pavix::py::ModuleAttribute& kTargetTags =
    ::pavix::py::model_class(::pavix::py::ModelClass::target_tags);
const ::pavix::py::ModuleAttribute& kComment =
    ::pavix::py::model_class(::pavix::py::ModelClass::comment);
const ::pavix::py::ModuleAttribute& kPlural =
    ::pavix::py::model_class(::pavix::py::ModelClass::plural);
const ::pavix::py::ModuleAttribute& kMeta = ::pavix::py::model_class(::pavix::py::ModelClass::meta);

// `status` uses the numeric value of a Status as the index into these members, so kStatusValues
// must list them in the order of that enumeration.
const py::EnumMembers kStatuses{"pavix.data.structure",
                                "TranslationStatus",
                                {std::begin(kStatusValues), std::end(kStatusValues)}};

// The extension keys the unit engine writes, made once; any other key is made per unit.
nb::object extension_key(std::string_view key) {
  static constexpr std::string_view kKnown[] = {
      "resource",       "resource_index", "unit_id",         "data_type",
      "space",          "xliff_restype",  "segment_id",      "xliff_version",
      "po_msgid",       "po_msgctxt",     "po_msgid_plural", "gettext_index",
      "po_entry_index", "flags",          "references",      "po_previous"};
  // Slot i belongs to kKnown[i] and fills on first use. Its reference is never given back, so the
  // strings stay alive for later units; a caller gets a reference of its own. A failed creation
  // leaves the slot null, and the next call tries again.
  static PyObject* interned[std::size(kKnown)] = {};
  for (std::size_t i = 0; i < std::size(kKnown); ++i) {
    if (kKnown[i] != key) continue;
    if (!interned[i]) {
      interned[i] = PyUnicode_InternFromString(std::string(key).c_str());
      if (!interned[i]) pavix::py::throw_pending();
    }
    return nb::borrow(interned[i]);
  }
  return py::to_str(key);
}

}  // namespace

// A new dict per call, since RecordMapper::finish goes on to change it.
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
      comment_class_(py::current_value(kComment)),
      plural_class_(py::current_value(kPlural)),
      meta_class_(py::current_value(kMeta)),
      statuses_(py::current_members(kStatuses)) {}

nb::object UnitRecords::status(Status status) const {
  return nb::borrow(statuses_->member(static_cast<std::size_t>(status)));
}

nb::object UnitRecords::comment(std::string_view text, nb::handle extensions) const {
  nb::object context = py::to_str(text);
  // A null handle leaves the argument out, so the class's own default applies; None would be
  // passed on as a value.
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
  // Kept in a local because the argument list holds raw pointers that own nothing.
  nb::object status_member = this->status(status);
  static const py::KeywordNames kNames{"text", "status", "tags"};
  return py::checked(py::call_by_keywords(target_data_class_.ptr(), kNames,
                                          {text.ptr(), status_member.ptr(), tags.ptr()}));
}

nb::object UnitRecords::plural(nb::handle variant, nb::handle index) const {
  nb::dict extensions;
  extensions["gettext_index"] = index;
  // Without a rule the key is left out instead of being stored as None. data() is passed as a C
  // string, so the constant has to end in a null character.
  if (!rule_.is_none()) extensions[po::kPluralRuleExtension.data()] = rule_;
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
  // Names and values pair up by position, so a field added or moved here must change in both
  // lists.
  static const py::KeywordNames kNames{"source", "target", "targets",  "plural",    "tags",
                                       "meta",   "status", "comments", "extensions"};
  return py::checked(
      py::call_by_keywords(data_class_.ptr(), kNames,
                           {source.ptr(), target.ptr(), targets.ptr(), plural.ptr(), tags.ptr(),
                            meta.ptr(), status.ptr(), comments.ptr(), extensions.ptr()}));
}

// The target goes to one place only. With locale "de" and target "Hallo", `targets` gets an entry
// under "de" and `target` stays None; with a locale of None or "", `target` is "Hallo", `targets`
// stays empty and target_status is not used.
nb::object UnitRecords::data(const ParsedUnit& unit, nb::handle target_locale, nb::handle plural,
                             nb::handle extensions) const {
  nb::object tags = nb::none();
  // Codes on either side are enough for tag maps of both; with none, `tags` stays None even if the
  // content has parts.
  if (!unit.source.codes.empty() || !unit.target.codes.empty()) {
    static const py::KeywordNames kNames{"source_tag_map", "target_tag_map", "source_parts",
                                         "target_parts"};
    nb::object source_map = segments_.tag_map(unit.source),
               target_map = segments_.tag_map(unit.target);
    nb::object source_parts = segments_.parts(unit.source);
    nb::object target_parts = segments_.parts(unit.target);
    tags = py::checked(py::call_by_keywords(
        tags_class_.ptr(), kNames,
        {source_map.ptr(), target_map.ptr(), source_parts.ptr(), target_parts.ptr()}));
  }
  nb::dict targets;
  nb::object target = nb::none();
  const bool has_locale = !target_locale.is_none() && PyObject_IsTrue(target_locale.ptr()) == 1;
  // Decided by the flag, not by the text, so an empty target still counts as one.
  if (unit.has_target) {
    nb::object text = py::to_str(unit.target.text);
    if (has_locale) {
      nb::object target_tags = nb::none();
      // Wider than the test for the unit's tags: parts alone are enough here, so a target without
      // codes can have target tags while the unit has none.
      if (!unit.target.codes.empty() || !unit.target.parts.empty()) {
        nb::object map = segments_.tag_map(unit.target);
        nb::object target_parts = segments_.parts(unit.target);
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
