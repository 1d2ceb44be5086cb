// The TMX reader's native half: records of the native reader become (unit id, Data) pairs in
// one call per batch. Complex units are parsed and walked with the interpreter lock released
// (fragment tree, variants, inline codes, properties, PO fields); the lock is taken again only
// to build the finished records. The gettext plural-root table stays the extractor's own
// dict, because later plural forms complete a root unit that was already handed out.
#include <nanobind/nanobind.h>
#include <nanobind/stl/string.h>
#include <nanobind/stl/string_view.h>
#include <nanobind/stl/vector.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "bindings/xliff/plural_roots.hpp"
#include "inline_codes/segment_codes.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/data_model_classes.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/keyword_call.hpp"
#include "pavix/py/module_attribute.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/record.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/text.hpp"
#include "pavix/py/type_check.hpp"
#include "po/plural_rule.hpp"
#include "tmx/header.hpp"
#include "tmx/locale.hpp"
#include "tmx/properties.hpp"
#include "tmx/segment.hpp"
#include "tmx/unit.hpp"
#include "xml/fragment_tree.hpp"

namespace nb = nanobind;

namespace pavix::tmx::binding {
namespace {

using inline_codes::SegmentContent;
using py::checked;
using py::KeywordNames;
using py::ModuleAttribute;

// These are references to lookup descriptors, not to Python objects. The objects are fetched by
// current_value when a Classes is constructed, so loading this library takes no hold on the data
// model classes.
const ::pavix::py::ModuleAttribute& kData = ::pavix::py::model_class(::pavix::py::ModelClass::data);
const ::pavix::py::ModuleAttribute& kTargetData =
    ::pavix::py::model_class(::pavix::py::ModelClass::target_data);
const ::pavix::py::ModuleAttribute& kTargetTags =
    ::pavix::py::model_class(::pavix::py::ModelClass::target_tags);
const ::pavix::py::ModuleAttribute& kTags = ::pavix::py::model_class(::pavix::py::ModelClass::tags);
const ::pavix::py::ModuleAttribute& kTextPart =
    ::pavix::py::model_class(::pavix::py::ModelClass::text_part);
const ::pavix::py::ModuleAttribute& kCodePart =
    ::pavix::py::model_class(::pavix::py::ModelClass::code_part);
const ::pavix::py::ModuleAttribute& kMeta = ::pavix::py::model_class(::pavix::py::ModelClass::meta);
const ::pavix::py::ModuleAttribute& kComment =
    ::pavix::py::model_class(::pavix::py::ModelClass::comment);
const ::pavix::py::ModuleAttribute& kOrigin =
    ::pavix::py::model_class(::pavix::py::ModelClass::origin);
const ::pavix::py::ModuleAttribute& kAdjacent =
    ::pavix::py::model_class(::pavix::py::ModelClass::adjacent_context);
const ::pavix::py::ModuleAttribute& kPlural =
    ::pavix::py::model_class(::pavix::py::ModelClass::plural);
const ::pavix::py::ModuleAttribute& kStatus =
    ::pavix::py::model_class(::pavix::py::ModelClass::translation_status);
const ::pavix::py::ModuleAttribute& kTieData =
    ::pavix::py::model_class(::pavix::py::ModelClass::tie_data);
const ::pavix::py::ModuleAttribute& kTieType =
    ::pavix::py::model_class(::pavix::py::ModelClass::tie_type);

// Only a missing value becomes None; a text that is present but empty stays an empty str, so the
// two remain distinct for the consumer.
nb::object str_or_none(const std::optional<std::string>& text) {
  return text ? nb::object(py::to_str(*text)) : nb::none();
}

// When a key occurs twice the later value wins, but the key keeps the place of its first
// occurrence, as in any Python dict assignment.
nb::dict texts_dict(const OrderedTexts& texts) {
  nb::dict out;
  for (const auto& [key, value] : texts) out[py::to_str(key)] = py::to_str(value);
  return out;
}

// The classes and members one call uses, looked up once per call.
struct Classes {
  // These initialisers run Python lookups, so a Classes must be constructed with the interpreter
  // lock held. Each member owns a reference, which lets the builders below pass raw pointers to
  // the classes during the whole call.
  nb::object data = py::current_value(kData);
  nb::object target_data = py::current_value(kTargetData);
  nb::object target_tags = py::current_value(kTargetTags);
  nb::object tags = py::current_value(kTags);
  nb::object text_part = py::current_value(kTextPart);
  nb::object code_part = py::current_value(kCodePart);
  nb::object meta = py::current_value(kMeta);
  nb::object comment = py::current_value(kComment);
  nb::object origin = py::current_value(kOrigin);
  nb::object adjacent = py::current_value(kAdjacent);
  nb::object plural = py::current_value(kPlural);
  nb::object status_class = py::current_value(kStatus);
  nb::object tie_data = py::current_value(kTieData);
  nb::object tie_type = py::current_value(kTieType);
  nb::object statuses[7];
  nb::object open_type, close_type, standalone_type;
  // The Plural-Forms the plural forms carry (catalogue_plural_rule), or None.
  nb::object plural_rule = nb::none();

  Classes() {
    // The position in this array is the numeric status code used by status(). The words in
    // simple_item follow the same order, so the two arrays have to change together: draft is found
    // at 5 there and gives the DRAFT member at 5 here.
    static const char* const kNames[7] = {"UNKNOWN", "APPROVED", "REVIEWED", "TRANSLATED",
                                          "NEW",     "DRAFT",    "REJECTED"};
    for (int i = 0; i < 7; ++i) statuses[i] = status_class.attr(kNames[i]);
    // The three custom types are made up front so that type_of can answer them by comparing texts.
    // Other types cost a call of the class for each code, and a value the class rejects raises
    // from there.
    open_type = tie_type(py::to_str(inline_codes::kCustomOpen));
    close_type = tie_type(py::to_str(inline_codes::kCustomClose));
    standalone_type = tie_type(py::to_str(inline_codes::kCustomStandalone));
  }

  // Codes outside 1 to 6 fall back to slot 0: 3 gives TRANSLATED, while 0, 7 and -1 give UNKNOWN.
  // No code can index past the array.
  nb::object status(int code) const { return statuses[code >= 1 && code <= 6 ? code : 0]; }

  nb::object type_of(const std::string& value) const {
    if (value == inline_codes::kCustomOpen) return open_type;
    if (value == inline_codes::kCustomClose) return close_type;
    if (value == inline_codes::kCustomStandalone) return standalone_type;
    return tie_type(py::to_str(value));
  }

  // (tag map, parts) of a segment.
  std::pair<nb::dict, nb::list> segment(const SegmentContent& content) const {
    // Names and values are matched by position, so this list and the pointer list in the call must
    // keep the same order and length. The same holds for the other KeywordNames in this code.
    static const KeywordNames kTieNames{"id",           "type",  "attributes", "attribute_data",
                                        "position",     "order", "pair_id",    "original_name",
                                        "original_text"};
    nb::dict tag_map;
    for (const auto& code : content.codes) {
      nb::dict attributes;
      for (const auto& [name, value] : code.attributes) {
        attributes[py::to_str(name)] = py::to_str(value);
      }
      // Named locals own the new objects, because the call below receives bare pointers and
      // something has to keep the references until it returns.
      nb::str id = py::to_str(code.id);
      nb::object position = nb::int_(code.position);
      nb::object order = nb::int_(code.order);
      nb::object attribute_data = py::to_str(code.attribute_data);
      nb::object pair_id = str_or_none(code.pair_id);
      nb::object name = py::to_str(code.original_name);
      nb::object original = str_or_none(code.original_text);
      nb::object type = type_of(code.type);
      // Codes are keyed by id, so a second code with the same id replaces the first in the map,
      // while `parts` still lists every part of the content.
      tag_map[id] = checked(py::call_by_keywords(
          tie_data.ptr(), kTieNames,
          {id.ptr(), type.ptr(), attributes.ptr(), attribute_data.ptr(), position.ptr(),
           order.ptr(), pair_id.ptr(), name.ptr(), original.ptr()}));
    }
    nb::list parts;
    for (const auto& part : content.parts) {
      parts.append((part.is_code ? code_part : text_part)(py::to_str(part.value)));
    }
    return {tag_map, parts};
  }

  nb::list comments(const std::vector<CommentValues>& values, const OriginValues& origin) const {
    static const KeywordNames kCommentNames{"context", "timestamp", "context_key", "extensions"};
    static const KeywordNames kOriginNames{"system", "project", "creator_id"};
    // Made at the first comment that has an origin and then attached to the later ones, so all
    // those comments share one object and a change to it shows in each. When no comment has an
    // origin, none is made.
    nb::object shared_origin;
    nb::list out;
    for (const CommentValues& value : values) {
      nb::object context = py::to_str(value.context);
      nb::object timestamp = str_or_none(value.timestamp);
      nb::object key = str_or_none(value.context_key);
      nb::object extensions = texts_dict(value.extensions);
      nb::object comment = checked(
          py::call_by_keywords(this->comment.ptr(), kCommentNames,
                               {context.ptr(), timestamp.ptr(), key.ptr(), extensions.ptr()}));
      if (value.has_origin) {
        if (!shared_origin.is_valid()) {
          nb::object system = str_or_none(origin.system);
          nb::object project = str_or_none(origin.project);
          nb::object creator = str_or_none(origin.creator_id);
          shared_origin = checked(py::call_by_keywords(
              this->origin.ptr(), kOriginNames, {system.ptr(), project.ptr(), creator.ptr()}));
        }
        // Set after construction because origin is not among the names passed to the class;
        // comments without one keep what the class gives them.
        comment.attr("origin") = shared_origin;
      }
      out.append(comment);
    }
    return out;
  }

  nb::object meta_of(const MetaValues& values) const {
    static const KeywordNames kMetaNames{"usage_count", "last_used", "created", "updated",
                                         "extensions"};
    nb::object count = nb::none();
    if (values.usage_count) {
      // A count longer than the interpreter converts (its digit limit) cannot be read, like
      // any malformed count: none, with the text kept as usage_count_raw.
      if (PyObject* number = PyLong_FromString(values.usage_count->c_str(), nullptr, 10)) {
        // PyLong_FromString returns a new reference, so it is stolen here rather than borrowed;
        // borrowing would leak one integer for each count read.
        count = nb::steal(number);
      } else if (PyErr_ExceptionMatches(PyExc_ValueError)) {
        PyErr_Clear();
      } else {
        // Only ValueError means an unreadable count. Another error, such as running out of memory,
        // must reach the caller instead of being turned into a missing count.
        pavix::py::throw_pending();
      }
    }
    nb::object last_used = str_or_none(values.last_used);
    nb::object created = str_or_none(values.created);
    nb::object updated = str_or_none(values.updated);
    nb::object extensions = texts_dict(values.extensions);
    return checked(py::call_by_keywords(
        meta.ptr(), kMetaNames,
        {count.ptr(), last_used.ptr(), created.ptr(), updated.ptr(), extensions.ptr()}));
  }

  nb::object context_of(const std::optional<ContextValues>& values) const {
    // A unit without a neighbour gets None instead of an adjacent record with three empty fields,
    // so callers can test for the neighbour itself.
    if (!values) return nb::none();
    static const KeywordNames kNames{"unit_id", "source", "target"};
    nb::object id = str_or_none(values->unit_id);
    nb::object source = str_or_none(values->source);
    nb::object target = str_or_none(values->target);
    return checked(
        py::call_by_keywords(adjacent.ptr(), kNames, {id.ptr(), source.ptr(), target.ptr()}));
  }
};

// Reads a required attribute of the extractor.
nb::object field(nb::handle extractor, const char* name) {
  return extractor.attr(name);
}

std::optional<std::string> optional_text(nb::handle value) {
  if (value.is_none()) return std::nullopt;
  return py::utf8_copy(value);
}

ParseMode mode_of(nb::handle extractor) {
  // The mode is an object whose `value` holds the text. Any text other than the two tested below
  // selects the full parse, so a new mode has to be added here or it is read as full.
  const std::string mode = py::utf8_copy(field(extractor, "mode").attr("value"));
  if (mode == "text") return ParseMode::kText;
  if (mode == "text_status") return ParseMode::kTextWithStatus;
  return ParseMode::kFull;
}

// The extractor's languages and counters, read before a batch and written back after it.
struct ExtractorView {
  // Settings, state and domain are plain C++ copies, so read_unit can use them while the
  // interpreter lock is released. Settings stay fixed for the batch; read_unit receives the state
  // to carry from unit to unit, and the extractor sees changes to it only through write_back.
  UnitSettings settings;
  UnitState state;
  std::string domain;

  explicit ExtractorView(nb::handle extractor) {
    settings.mode = mode_of(extractor);
    settings.requested_target = nb::cast<bool>(field(extractor, "_requested_target_language"));
    settings.source_locale = optional_text(field(extractor, "source_locale"));
    settings.source_base = py::utf8_copy(field(extractor, "native_source_base"));
    settings.target_locale = optional_text(field(extractor, "target_locale"));
    settings.target_base = py::utf8_copy(field(extractor, "native_target_base"));
    // Locales and languages are parallel lists: entry i of one belongs to entry i of the other.
    // write_back takes element 0 of both, and the rollback in convert_records cuts both to one
    // length, so they must grow together.
    for (nb::handle locale : nb::cast<nb::tuple>(field(extractor, "target_locales"))) {
      state.target_locales.push_back(py::utf8_copy(locale));
    }
    for (nb::handle language : nb::cast<nb::tuple>(field(extractor, "target_languages"))) {
      state.target_languages.push_back(py::utf8_copy(language));
    }
    state.generated_id = nb::cast<std::uint64_t>(field(extractor, "_generated_id"));
    domain = py::utf8_copy(field(extractor, "domain"));
  }

  void write_back(nb::handle extractor) const {
    // The id counter is written back after each batch, whereas the locale attributes are left
    // alone unless the state was marked as changed.
    extractor.attr("_generated_id") = nb::int_(state.generated_id);
    if (!state.target_locales_changed) return;
    nb::list locales, languages;
    for (const auto& locale : state.target_locales) locales.append(py::to_str(locale));
    for (const auto& language : state.target_languages) languages.append(py::to_str(language));
    extractor.attr("target_locales") = nb::tuple(locales);
    extractor.attr("target_languages") = nb::tuple(languages);
    // The singular attributes make sense for exactly one target. With only de-DE seen they name
    // that locale and its language; once fr-FR joins, both become None and just the tuples tell
    // the targets.
    if (state.target_locales.size() == 1) {
      extractor.attr("target_locale") = py::to_str(state.target_locales[0]);
      extractor.attr("target_language") = py::to_str(state.target_languages[0]);
    } else {
      extractor.attr("target_locale") = nb::none();
      extractor.attr("target_language") = nb::none();
    }
  }
};

// Steps of the PO plural link that need the root unit's objects.
nb::object link_plural(const Gettext& gettext, nb::dict extensions, nb::dict roots,
                       const Classes& classes) {
  nb::str key = py::to_str(gettext.root_key);
  nb::str index = py::to_str(gettext.index);
  nb::str msgid_plural = py::to_str(gettext.msgid_plural);
  nb::object msgid = py::to_str(gettext.msgid);
  nb::dict plural_extensions;
  plural_extensions["gettext_index"] = index;
  // The rule is carried only if the caller put one into Classes; otherwise the key is left out
  // rather than stored as None.
  if (!classes.plural_rule.is_none())
    plural_extensions[po::kPluralRuleExtension.data()] = classes.plural_rule;
  static const KeywordNames kPluralNames{"variant", "extensions"};
  nb::object plural = checked(py::call_by_keywords(classes.plural.ptr(), kPluralNames,
                                                   {msgid_plural.ptr(), plural_extensions.ptr()}));
  const bool known = roots.contains(key);
  // Form 0 always registers itself, replacing an earlier entry under the key. Another form
  // registers only when no entry exists: if form 1 comes first, it serves as the root until form 0
  // arrives.
  if (gettext.index == "0" || !known) {
    // The tuple holds the very plural object and extensions dict of the unit being built, not
    // copies. That is how a later form can still complete them, and why the caller must go on
    // using the same dict.
    roots[key] = nb::make_tuple(msgid, plural, extensions);
  } else {
    nb::tuple root = nb::cast<nb::tuple>(roots[key]);
    // A later form without its own msgid inherits the root's. This has to come before the defaults
    // are set below, since po_msgid takes whatever `msgid` holds by then.
    if (gettext.msgid.empty()) msgid = root[0];
    nb::object root_plural = root[1];
    if (py::utf8_view(root_plural.attr("variant")).empty() && !gettext.msgid_plural.empty()) {
      // If form 0 came without a plural text and form 1 brings "files", the root's variant and its
      // po_msgid_plural both become "files". A variant that already has text is never overwritten,
      // so the first non-empty one stays.
      root_plural.attr("variant") = msgid_plural;
      root[2][nb::str("po_msgid_plural")] = msgid_plural;
    }
  }
  // Values already in the dict, such as those read from the unit's own properties, take precedence
  // over the ones worked out here.
  auto set_default = [&](const char* name, nb::handle value) {
    nb::str k(name);
    if (!extensions.contains(k)) extensions[k] = value;
  };
  set_default("po_msgid", msgid);
  if (!gettext.msgid_plural.empty()) set_default("po_msgid_plural", msgid_plural);
  set_default("gettext_index", index);
  // follow_replaced_roots reads this entry back to find the root again, so renaming the key here
  // means renaming it there.
  set_default("po_entry_index", key);
  return plural;
}

nb::object build_unit_data(UnitValues& unit, const Classes& classes, nb::dict roots,
                           const std::string& domain) {
  nb::dict extensions = texts_dict(unit.extensions);
  nb::object plural = nb::none();
  // The link stores `extensions` in `roots` before the domain is added. Both refer to one dict, so
  // the root's entry sees the domain too. Since a form looks up what earlier units registered,
  // units have to be built in file order.
  if (unit.gettext.plural) plural = link_plural(unit.gettext, extensions, roots, classes);
  if (!domain.empty()) extensions["domain"] = py::to_str(domain);

  nb::object tags = nb::none();
  // One tagged side is enough to make a tags record; the other side then gets an empty map and an
  // empty list. With neither side tagged the unit's tags are None.
  if (unit.source_tags || unit.target_tags) {
    static const KeywordNames kTagNames{"source_tag_map", "target_tag_map", "source_parts",
                                        "target_parts"};
    SegmentContent empty;
    auto [source_map, source_parts] = classes.segment(unit.source_tags ? *unit.source_tags : empty);
    auto [target_map, target_parts] = classes.segment(unit.target_tags ? *unit.target_tags : empty);
    tags = checked(py::call_by_keywords(
        classes.tags.ptr(), kTagNames,
        {source_map.ptr(), target_map.ptr(), source_parts.ptr(), target_parts.ptr()}));
  }

  nb::dict targets;
  static const KeywordNames kTargetNames{"text", "status", "tags"};
  static const KeywordNames kTargetTagNames{"tag_map", "parts"};
  for (const TargetValues& target : unit.targets) {
    nb::object text = str_or_none(target.text);
    nb::object target_tags = nb::none();
    if (target.tags) {
      auto [tag_map, parts] = classes.segment(*target.tags);
      target_tags = checked(py::call_by_keywords(classes.target_tags.ptr(), kTargetTagNames,
                                                 {tag_map.ptr(), parts.ptr()}));
    }
    // Targets are built with the unknown status. The status read for the unit is set on the Data
    // record alone, further down.
    nb::object status = classes.status(0);
    targets[py::to_str(target.locale)] = checked(py::call_by_keywords(
        classes.target_data.ptr(), kTargetNames, {text.ptr(), status.ptr(), target_tags.ptr()}));
  }

  const OriginValues no_origin;
  nb::list comments =
      classes.comments(unit.comments, unit.has_properties ? unit.properties.origin : no_origin);
  // Without properties, or with empty ones, the meta class is called with no arguments and
  // supplies its own defaults; meta_of would pass explicit None values and an empty dict instead.
  nb::object meta = unit.has_properties && !unit.properties.empty
                        ? classes.meta_of(unit.properties.meta)
                        : classes.meta();
  nb::object previous =
      unit.has_properties ? classes.context_of(unit.properties.previous) : nb::none();
  nb::object next = unit.has_properties ? classes.context_of(unit.properties.next) : nb::none();
  nb::object source = py::to_str(unit.source);
  nb::object target = str_or_none(unit.target);
  nb::object status = classes.status(unit.status_code);
  static const KeywordNames kDataNames{
      "source", "target",   "targets",          "plural",       "tags",      "status",
      "meta",   "comments", "previous_context", "next_context", "extensions"};
  return checked(py::call_by_keywords(
      classes.data.ptr(), kDataNames,
      {source.ptr(), target.ptr(), targets.ptr(), plural.ptr(), tags.ptr(), status.ptr(),
       meta.ptr(), comments.ptr(), previous.ptr(), next.ptr(), extensions.ptr()}));
}

// One record as read under the lock.
struct PendingRecord {
  bool complex = false;
  bool adopts_target = false;  // a complex unit whose only target is its `target` too
  nb::object unit_id;
  nb::object record;          // kept for the simple path
  std::string_view fragment;  // into the bytes of `record`, a tuple, which keeps them alive
  // Filled by the walk for complex records and left empty for simple ones. The walk runs without
  // the interpreter lock, so it may touch this value, the flags and `fragment`, but not the Python
  // objects above.
  std::optional<UnitValues> unit;
};

nb::object simple_item(const PendingRecord& pending, const Classes& classes,
                       const std::string& domain) {
  // Positions in a reader record: 0 the complex flag, 1 the unit id, 2 the source, 3 the target or
  // None, 4 a list of locale and text pairs, 5 the status word, 6 the extensions dict, 7 the
  // markup bytes of a complex unit. convert_records has checked the outer types before this is
  // called, but not the entries within the list.
  nb::tuple record = nb::cast<nb::tuple>(pending.record);
  nb::object extensions = record[6];
  if (!PyDict_Check(extensions.ptr())) {
    py::raise_expected("dict", extensions.ptr());
    pavix::py::throw_pending();
  }
  nb::dict ext = nb::borrow<nb::dict>(extensions);
  // The record's own dict is completed in place, not a copy. An existing unit_id is kept, while
  // the domain set further down replaces an existing one.
  if (!ext.contains("unit_id")) ext["unit_id"] = pending.unit_id;
  nb::dict targets;
  static const KeywordNames kTargetNames{"text", "status"};
  nb::object unknown = classes.status(0);
  for (nb::handle pair : nb::cast<nb::list>(record[4])) {
    nb::tuple entry = nb::cast<nb::tuple>(pair);
    nb::object text = entry[1];
    // An empty translation in `targets` becomes None. The source and the single target are passed
    // on as the reader gave them, so an empty target there stays an empty str.
    if (py::utf8_view(text).empty()) text = nb::none();
    targets[entry[0]] = checked(
        py::call_by_keywords(classes.target_data.ptr(), kTargetNames, {text.ptr(), unknown.ptr()}));
  }
  if (!domain.empty()) ext["domain"] = py::to_str(domain);
  // Status words map through the enumeration's values; any other word is unknown.
  nb::object status = unknown;
  const std::string_view word = py::utf8_view(record[5]);
  static const char* const kWords[7] = {"unknown", "approved", "reviewed", "translated",
                                        "new",     "draft",    "rejected"};
  // The search starts at 1 because `status` already holds the unknown member; the word "unknown"
  // and words not in the list both keep it.
  for (int i = 1; i < 7; ++i) {
    if (word == kWords[i]) status = classes.status(i);
  }
  nb::object meta = classes.meta();
  nb::object source = record[2];
  nb::object target = record[3];
  static const KeywordNames kDataNames{"source", "target", "targets",
                                       "status", "meta",   "extensions"};
  return checked(py::call_by_keywords(
      classes.data.ptr(), kDataNames,
      {source.ptr(), target.ptr(), targets.ptr(), status.ptr(), meta.ptr(), ext.ptr()}));
}

// Takes back the `target` each unit of `units` (unit id -> unit) took from its only target
// while the file had shown one language beside the source (records.hpp): a document whose
// file holds several has no legacy target locale, so its units keep their translations in
// `targets` alone. Units read with a target language asked for never come here.
void drop_adopted_targets(nb::handle units) {
  static const pavix::record::NativeFields kFields{"Data", {"target"}};
  if (!PyDict_Check(units.ptr())) py::throw_expected("dict", units.ptr());
  Py_ssize_t position = 0;
  PyObject* unit_id = nullptr;
  PyObject* unit = nullptr;
  // PyDict_Next allows values to be modified but not keys added or removed. The loop only sets
  // attributes on the units, so the dict itself must stay untouched while it runs.
  while (PyDict_Next(units.ptr(), &position, &unit_id, &unit)) {
    pavix::record::NativeFields::Places places;
    if (kFields.places_keeping_deferred(unit, places) && (!places[0] || places[0] == Py_None))
      continue;
    // The dict hands out borrowed references, and setting attributes can run Python code, so the
    // unit is held for the rest of this step.
    const py::Ref held = py::Ref::borrow(unit);
    if (PyObject_SetAttrString(unit, "target", Py_None) < 0) py::throw_pending();
    const py::Ref tags(PyObject_GetAttrString(unit, "tags"));
    if (!tags) py::throw_pending();
    // The target side of the tags goes together with the target text. A fresh dict and list are
    // assigned instead of emptying the old ones, so whoever else holds those keeps their content.
    if (tags.get() != Py_None) {
      const py::Ref map(PyDict_New());
      const py::Ref parts(PyList_New(0));
      if (!map || !parts || PyObject_SetAttrString(tags.get(), "target_tag_map", map.get()) < 0 ||
          PyObject_SetAttrString(tags.get(), "target_parts", parts.get()) < 0)
        py::throw_pending();
      pavix::record::count_as_read(tags.get());
    }
    pavix::record::count_as_read(unit);
  }
}

[[noreturn]] void raise_record_shape() {
  throw_error(ErrorCode::tmx_record_shape);
}

// The pairs of records[start:], stopping before the first record that fails (type errors,
// malformed fragments), so the caller can hand out the pairs before it; with `strict` that
// record's error is raised instead.
nb::list convert_records(nb::handle extractor, nb::list records, std::size_t start, bool strict) {
  // Works in three passes: check the records under the lock, walk the complex ones without it,
  // then build the pairs under it again. The first two passes each cut the batch at the first
  // failing record, so the result is always an unbroken run from `start`. If record 4 of a batch
  // started at 0 is malformed, four pairs come back; a second call with start 4 and strict then
  // raises its error.
  ExtractorView view(extractor);
  Classes classes;
  classes.plural_rule = pavix::xliff::binding::catalogue_plural_rule(extractor);
  nb::dict roots = nb::cast<nb::dict>(field(extractor, "_gettext_plural_roots"));
  std::vector<PendingRecord> pending;
  const std::size_t count = nb::len(records);
  for (std::size_t i = start; i < count; ++i) {
    nb::handle item = records[i];
    // The order of the tests matters: the GET_SIZE and GET_ITEM macros check nothing, so the tuple
    // test has to come first and the length test before any item is read.
    const bool shaped = PyTuple_Check(item.ptr()) && PyTuple_GET_SIZE(item.ptr()) == 8 &&
                        PyBool_Check(PyTuple_GET_ITEM(item.ptr(), 0)) &&
                        PyUnicode_Check(PyTuple_GET_ITEM(item.ptr(), 1));
    if (!shaped) {
      if (strict) raise_record_shape();
      break;
    }
    nb::tuple record = nb::borrow<nb::tuple>(item);
    PendingRecord entry;
    // Comparing with the True singleton is enough, as the shape test above has made sure that this
    // item is a real bool.
    entry.complex = record[0].ptr() == Py_True;
    entry.unit_id = record[1];
    entry.record = record;
    if (entry.complex) {
      // The reader marks a unit whose only target is its `target` too (see records.hpp).
      entry.adopts_target = !view.settings.requested_target && !record[3].is_none();
      if (record[7].is_none()) {
        if (strict) throw_error(ErrorCode::complex_unit_without_xml, "TMX");
        break;
      }
      if (!PyBytes_Check(record[7].ptr())) {
        if (strict) raise_record_shape();
        break;
      }
      entry.fragment =
          std::string_view(PyBytes_AS_STRING(record[7].ptr()),
                           static_cast<std::size_t>(PyBytes_GET_SIZE(record[7].ptr())));
    } else if (!PyUnicode_Check(record[2].ptr()) || !PyUnicode_Check(record[5].ptr()) ||
               !PyList_Check(record[4].ptr()) || !PyDict_Check(record[6].ptr()) ||
               !(record[3].is_none() || PyUnicode_Check(record[3].ptr()))) {
      if (strict) raise_record_shape();
      break;
    }
    pending.push_back(std::move(entry));
  }

  // The walks, without the lock; the first failing unit ends the batch there with the state
  // as it was before that unit.
  std::size_t usable = pending.size();
  // Keeps the error until the lock is held again and the state is written back; a non-strict call
  // drops it, and the caller sees only the shorter list.
  std::exception_ptr failure;
  py::run_released([&] {
    for (std::size_t i = 0; i < pending.size(); ++i) {
      if (!pending[i].complex) continue;
      // Noted before each unit because read_unit advances the shared state as it goes. Without the
      // note, a failed unit would use up generated ids and leave its locales behind, and reading
      // it again would number it differently.
      const std::uint64_t generated_before = view.state.generated_id;
      const std::size_t locales_before = view.state.target_locales.size();
      try {
        const xml::FragmentTree tree = xml::FragmentTree::parse(pending[i].fragment);
        pending[i].unit = read_unit(tree, unit_element(tree), view.settings, view.state);
        if (pending[i].adopts_target) adopt_only_target(*pending[i].unit);
      } catch (...) {
        view.state.generated_id = generated_before;
        // Cutting to the old length undoes appended entries only: with two locales before the unit
        // and a third added by it, the third is dropped from both lists. read_unit must therefore
        // never reorder or replace earlier entries.
        view.state.target_locales.resize(locales_before);
        view.state.target_languages.resize(locales_before);
        usable = i;
        failure = std::current_exception();
        // Leaves the whole walk, not just this unit. Later units must not be read, as their
        // generated ids follow on from the state this one would have left.
        return;
      }
    }
  });

  nb::list out;
  try {
    // Stops at the failing unit, so simple records after it are held back as well, even though
    // they could be built; otherwise the pairs would no longer match the records by position.
    for (std::size_t i = 0; i < usable; ++i) {
      PendingRecord& entry = pending[i];
      nb::object data = entry.complex ? build_unit_data(*entry.unit, classes, roots, view.domain)
                                      : simple_item(entry, classes, view.domain);
      out.append(nb::make_tuple(entry.unit_id, data));
    }
  } catch (...) {
    // An error while building is raised whatever `strict` says. The counters and locales are
    // written back first, because the walk has already moved them on for the whole batch.
    view.write_back(extractor);
    throw;
  }
  view.write_back(extractor);
  // Comes after the write-back, so even a strict failure leaves the extractor with the state of
  // the units read before it.
  if (strict && failure) std::rethrow_exception(failure);
  return out;
}

// extract_element on serialised markup whose root is the `tu`.
nb::tuple unit_from_markup(nb::handle extractor, nb::bytes markup) {
  ExtractorView view(extractor);
  Classes classes;
  classes.plural_rule = pavix::xliff::binding::catalogue_plural_rule(extractor);
  nb::dict roots = nb::cast<nb::dict>(field(extractor, "_gettext_plural_roots"));
  const std::string_view xml(markup.c_str(), markup.size());
  // The tree is destroyed when the lambda returns, while the unit lives on, so UnitValues has to
  // own its texts and may not keep views into the tree. The markup argument holds the bytes during
  // the walk.
  UnitValues unit = py::run_released([&] {
    const xml::FragmentTree tree = xml::FragmentTree::parse(xml);
    return read_unit(tree, tree.root(), view.settings, view.state);
  });
  nb::object id = py::to_str(unit.unit_id);
  nb::object data = build_unit_data(unit, classes, roots, view.domain);
  // Reached only on success: if parsing or building throws, the extractor's id counter and locales
  // stay as they were before the call.
  view.write_back(extractor);
  return nb::make_tuple(id, data);
}

// The PO step of a unit on its own: `extensions` (the unit's dict) is updated in place.
nb::tuple gettext_from_markup(nb::handle extractor, nb::bytes markup, const std::string& unit_id,
                              nb::dict extensions) {
  Classes classes;
  classes.plural_rule = pavix::xliff::binding::catalogue_plural_rule(extractor);
  nb::dict roots = nb::cast<nb::dict>(field(extractor, "_gettext_plural_roots"));
  OrderedTexts texts;
  for (auto [key, value] : extensions) {
    // Only text entries take part in the PO step. Entries with another kind of key or value are
    // skipped here and stay in the dict unchanged.
    if (PyUnicode_Check(key.ptr()) && PyUnicode_Check(value.ptr())) {
      texts.emplace_back(py::utf8_copy(key), py::utf8_copy(value));
    }
  }
  const std::size_t known = texts.size();
  std::vector<CommentValues> po_comments;
  const std::string_view xml(markup.c_str(), markup.size());
  const xml::FragmentTree tree = xml::FragmentTree::parse(xml);
  const Gettext gettext = read_gettext(tree, tree.root(), unit_id, texts, po_comments);
  // Keys read from properties replace or join the dict's; the others keep their values.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    nb::str key = py::to_str(texts[i].first);
    // The index test has to come first: entries from `known` on were added by read_gettext and may
    // be missing from the dict, where a lookup would raise KeyError. With two texts before and
    // three after, indexes 0 and 1 are compared and index 2 is written straight away.
    if (i < known && py::utf8_view(extensions[key]) == texts[i].second) continue;
    extensions[key] = py::to_str(texts[i].second);
  }
  // Runs after the merge above, so that link_plural finds the keys just read and does not put its
  // defaults in their place.
  nb::object plural =
      gettext.plural ? link_plural(gettext, extensions, roots, classes) : nb::none();
  return nb::make_tuple(plural, classes.comments(po_comments, OriginValues{}));
}

xml::FragmentTree tree_of(nb::bytes markup) {
  const std::string_view xml(markup.c_str(), markup.size());
  return xml::FragmentTree::parse(xml);
}

nb::tuple segment_from_markup(nb::bytes markup, bool fast) {
  const xml::FragmentTree tree = tree_of(markup);
  const SegmentContent content = parse_segment(tree, tree.root(), fast);
  // Plain text needs no data model objects, so this returns before Classes does its lookups. The
  // two None values tell the caller there are no codes, as opposed to an empty map and list.
  if (!content.structured) return nb::make_tuple(py::to_str(content.text), nb::none(), nb::none());
  Classes classes;
  auto [tag_map, parts] = classes.segment(content);
  return nb::make_tuple(py::to_str(content.text), tag_map, parts);
}

// (meta, comments, previous, next, status, extensions) of an element.
nb::tuple properties_from_markup(nb::bytes markup, bool shortcut) {
  const xml::FragmentTree tree = tree_of(markup);
  const ParsedProperties parsed = parse_properties(tree, tree.root(), shortcut);
  Classes classes;
  // Only the shortcut form answers an empty result with the class defaults. Without it, empty
  // properties still go through meta_of and the other builders, which pass each field explicitly.
  if (parsed.empty && shortcut) {
    return nb::make_tuple(classes.meta(), nb::list(), nb::none(), nb::none(), classes.status(0),
                          nb::dict());
  }
  return nb::make_tuple(classes.meta_of(parsed.meta),
                        classes.comments(parsed.comments, parsed.origin),
                        classes.context_of(parsed.previous), classes.context_of(parsed.next),
                        classes.status(parsed.status_code), texts_dict(parsed.extensions));
}

// Once a batch is projected: a root form whose unit the projection replaced (`raw[i]` became
// `projected[i]`) before anyone saw it is completed through its replacement from then on, so
// a form of a later batch fills in the unit the consumer holds.
void follow_replaced_roots(nb::dict roots, nb::list raw, nb::list projected) {
  static PyObject* const plural_name = PyUnicode_InternFromString("plural");
  static PyObject* const extensions_name = PyUnicode_InternFromString("extensions");
  // The lists are matched by position, and surplus entries of the longer one are ignored.
  const std::size_t count = std::min(nb::len(raw), nb::len(projected));
  for (std::size_t i = 0; i < count; ++i) {
    nb::handle before = PyTuple_GET_ITEM(raw[i].ptr(), 1);
    nb::handle after = PyTuple_GET_ITEM(projected[i].ptr(), 1);
    // Compared by identity, not equality: an equal but new object still counts as a replacement,
    // because the root entry refers to the old one.
    if (before.is(after)) continue;
    nb::object plural = checked(PyObject_GetAttr(before.ptr(), plural_name));
    // Only units with a plural were ever entered in `roots`, so the others need no lookup.
    if (plural.is_none()) continue;
    // The root key link_plural stored the entry under.
    nb::object extensions = checked(PyObject_GetAttr(before.ptr(), extensions_name));
    nb::object entry = py::dict_lookup(extensions, nb::str("po_entry_index"));
    const std::string entry_index =
        entry && PyUnicode_Check(entry.ptr()) ? py::utf8_copy(entry) : std::string();
    const std::string unit_id = py::utf8_copy(PyTuple_GET_ITEM(raw[i].ptr(), 0));
    // Forms of one message share this key, so the old plural is passed along with it; link_plural
    // put that very object into the tuple of the form it registered as root.
    pavix::xliff::binding::replace_root(roots, py::to_str(plural_root_key(entry_index, unit_id)),
                                        plural, after);
  }
}

nb::tuple header_from_markup(nb::bytes markup) {
  const xml::FragmentTree tree = tree_of(markup);
  const HeaderValues header = read_header(tree, tree.root());
  return nb::make_tuple(py::to_str(header.origin), py::to_str(header.timestamp),
                        py::to_str(header.srclang), py::to_str(header.tgtlang),
                        texts_dict(header.extensions));
}

}  // namespace
}  // namespace pavix::tmx::binding

PAVIX_BINDINGS(tmx) {
  using namespace pavix::tmx;
  using namespace pavix::tmx::binding;
  nb::module_ sub =
      pavix::bind::submodule(m, "tmx", "TMX units, inline codes, properties and headers");
  sub.def("drop_adopted_targets", &drop_adopted_targets, nb::arg("units"));
  sub.def("convert_records", &convert_records, nb::arg("extractor"), nb::arg("records"),
          nb::arg("start"), nb::arg("strict"));
  sub.def("follow_replaced_roots", &follow_replaced_roots, nb::arg("roots"), nb::arg("raw"),
          nb::arg("projected"));
  sub.def("gettext_from_markup", &gettext_from_markup, nb::arg("extractor"), nb::arg("markup"),
          nb::arg("unit_id"), nb::arg("extensions"));
  sub.def("unit_from_markup", &unit_from_markup, nb::arg("extractor"), nb::arg("markup"));
  sub.def("segment_from_markup", &segment_from_markup, nb::arg("markup"), nb::arg("fast"));
  sub.def("properties_from_markup", &properties_from_markup, nb::arg("markup"),
          nb::arg("shortcut"));
  sub.def("header_from_markup", &header_from_markup, nb::arg("markup"));
  sub.def(
      "parse_locale",
      [](const std::string& code) {
        auto [language, locale] = parse_locale(code);
        return nb::make_tuple(pavix::py::to_str(language), pavix::py::to_str(locale));
      },
      nb::arg("code"));
  sub.def("canonical_subtag", &canonical_subtag, nb::arg("subtag"));
  sub.def("base_language", &base_language, nb::arg("code"));
  sub.def("normalize_key", &normalize_key, nb::arg("value"));
  sub.def(
      "is_status_type", [](const std::string& type) { return is_status_type(type); },
      nb::arg("type"));
  sub.def(
      "status_code_of_words",
      [](const std::vector<std::string>& words) { return status_from_words(words); },
      nb::arg("words"));
  // Only the flags entry is looked at. A missing or None entry leaves `texts` empty, and the
  // decision itself is has_fuzzy_flag's, the same function native callers use.
  sub.def("has_fuzzy_flag", [](nb::dict extensions) {
    OrderedTexts texts;
    nb::object flags = extensions.contains("flags") ? nb::object(extensions["flags"]) : nb::none();
    if (!flags.is_none()) texts.emplace_back("flags", pavix::py::utf8_copy(flags));
    return has_fuzzy_flag(texts);
  });
}
