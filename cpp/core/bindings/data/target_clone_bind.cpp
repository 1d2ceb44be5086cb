// pavixcore.target_clone: the per-locale copies of units that the target split makes, built
// straight into the record classes' storage. A copy shares no record, list or map with its
// source; the values inside copied maps (extension and attribute values) are shared.
//
// The copy knows the package's own record classes only. Any other object in the unit (a
// replaced class, a dict or list subclass, a list member of another kind) makes the call
// return NotImplemented before anything is handed out, and the caller takes its general path,
// which also reports the faults of such units.
#include <nanobind/nanobind.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "pavix/py/argument_checks.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/data_model_classes.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/record.hpp"
#include "pavix/py/selected_target.hpp"
#include "pavix/py/text.hpp"
#include "pavix/text/same_locale.hpp"

namespace nb = nanobind;

namespace {

using pavix::py::ModelClass;
using pavix::py::Ref;
using pavix::record::NativeFields;

// Thrown where the unit holds something the native copy does not build.
struct NotNative {};

enum DataField : std::size_t {
  kSource,
  kTarget,
  kTargets,
  kPlural,
  kTags,
  kMeta,
  kStatus,
  kComments,
  kPreviousContext,
  kNextContext,
  kExtensions,
};
enum TargetField : std::size_t {
  kText,
  kTargetStatus,
  kTargetTags,
  kTargetPlural,
  kTargetMeta,
  kTargetComments,
  kTargetExtensions,
};
enum TagsField : std::size_t { kSourceTagMap, kTargetTagMap, kSourceParts, kTargetParts };
constexpr std::size_t kMetaExtensions = 7;

// The field names of each class in its declared order; the last field of every record but
// the parts and tie entries is its `extensions` map.
const NativeFields& data_fields() {
  static const NativeFields* const fields =
      new NativeFields("Data", {"source", "target", "targets", "plural", "tags", "meta", "status",
                                "comments", "previous_context", "next_context", "extensions"});
  return *fields;
}
const NativeFields& target_data_fields() {
  static const NativeFields* const fields = new NativeFields(
      "TargetData", {"text", "status", "tags", "plural", "meta", "comments", "extensions"});
  return *fields;
}
const NativeFields& plural_fields() {
  static const NativeFields* const fields =
      new NativeFields("Plural", {"variant", "count", "category", "extensions"});
  return *fields;
}
const NativeFields& meta_fields() {
  static const NativeFields* const fields =
      new NativeFields("Meta", {"usage_count", "last_used", "first_used", "created", "updated",
                                "max_length", "min_length", "extensions"});
  return *fields;
}
const NativeFields& origin_fields() {
  static const NativeFields* const fields =
      new NativeFields("Origin", {"system", "project", "creator_id", "extensions"});
  return *fields;
}
const NativeFields& comment_fields() {
  static const NativeFields* const fields =
      new NativeFields("Comment", {"context", "timestamp", "origin", "context_key", "extensions"});
  return *fields;
}
const NativeFields& context_fields() {
  static const NativeFields* const fields =
      new NativeFields("AdjacentContext", {"unit_id", "source", "target", "extensions"});
  return *fields;
}
const NativeFields& tags_fields() {
  static const NativeFields* const fields = new NativeFields(
      "Tags", {"source_tag_map", "target_tag_map", "source_parts", "target_parts"});
  return *fields;
}
const NativeFields& target_tags_fields() {
  static const NativeFields* const fields = new NativeFields("TargetTags", {"tag_map", "parts"});
  return *fields;
}
const NativeFields& text_part_fields() {
  static const NativeFields* const fields = new NativeFields("TextPart", {"value"});
  return *fields;
}
const NativeFields& code_part_fields() {
  static const NativeFields* const fields = new NativeFields("CodePart", {"ref"});
  return *fields;
}
const NativeFields& tie_fields() {
  static const NativeFields* const fields =
      new NativeFields("TieData", {"id", "type", "attributes", "attribute_data", "position",
                                   "order", "pair_id", "original_name", "original_text"});
  return *fields;
}

using pavix::py::checked_ref;

// The classes and status members of one call, read once from their modules.
struct Classes {
  Ref data = checked_ref(pavix::py::model_class(ModelClass::data).get().release());
  Ref plural = checked_ref(pavix::py::model_class(ModelClass::plural).get().release());
  Ref meta = checked_ref(pavix::py::model_class(ModelClass::meta).get().release());
  Ref origin = checked_ref(pavix::py::model_class(ModelClass::origin).get().release());
  Ref comment = checked_ref(pavix::py::model_class(ModelClass::comment).get().release());
  Ref context = checked_ref(pavix::py::model_class(ModelClass::adjacent_context).get().release());
  Ref tags = checked_ref(pavix::py::model_class(ModelClass::tags).get().release());
  Ref text_part = checked_ref(pavix::py::model_class(ModelClass::text_part).get().release());
  Ref code_part = checked_ref(pavix::py::model_class(ModelClass::code_part).get().release());
  Ref tie = checked_ref(pavix::py::model_class(ModelClass::tie_data).get().release());
  Ref status = checked_ref(pavix::py::model_class(ModelClass::translation_status).get().release());
  Ref status_new = checked_ref(PyObject_GetAttrString(status.get(), "NEW"));
  Ref status_unknown = checked_ref(PyObject_GetAttrString(status.get(), "UNKNOWN"));
};

// The field places of `record`, which must be of exactly the class `fields` describes.
NativeFields::Places places_of(const NativeFields& fields, PyObject* record) {
  NativeFields::Places places;
  if (!fields.places(record, places)) throw NotNative{};
  return places;
}

// Values handed to NativeFields::build: owned until built, then stolen by it.
template <std::size_t N>
class Values {
 public:
  Values() { slots_.fill(nullptr); }
  Values(const Values&) = delete;
  Values& operator=(const Values&) = delete;
  ~Values() {
    for (PyObject* value : slots_) Py_XDECREF(value);
  }

  // Takes `value` for field `index`; a null value leaves the field to its default.
  void set(std::size_t index, Ref value) {
    Py_XDECREF(slots_[index]);
    slots_[index] = value.release();
    if (slots_[index]) {
      given_ |= std::uint32_t{1} << index;
    } else {
      given_ &= ~(std::uint32_t{1} << index);
    }
  }
  void share(std::size_t index, PyObject* value) { set(index, Ref::borrow(value)); }

  Ref build(const NativeFields& fields, PyObject* cls) {
    if (!fields.fits(cls)) throw NotNative{};
    std::array<PyObject*, N> values = slots_;
    slots_.fill(nullptr);
    return checked_ref(fields.build(cls, values.data(), given_));
  }

 private:
  std::array<PyObject*, N> slots_;
  std::uint32_t given_ = 0;
};

// A new dict with the entries of `value`; null (the field's fresh default) stays null.
Ref copy_map(PyObject* value) {
  if (!value) return {};
  if (!PyDict_CheckExact(value)) throw NotNative{};
  return checked_ref(PyDict_Copy(value));
}

// A copy of a record whose fields are plain values and an `extensions` map last.
template <std::size_t N>
Ref copy_flat(const NativeFields& fields, PyObject* cls, PyObject* value) {
  if (value == Py_None) return Ref::borrow(Py_None);
  if (!value) return {};
  NativeFields::Places places = places_of(fields, value);
  Values<N> copy;
  for (std::size_t i = 0; i + 1 < N; ++i) copy.share(i, places[i]);
  copy.set(N - 1, copy_map(places[N - 1]));
  return copy.build(fields, cls);
}

class UnitCopier {
 public:
  // The copy of `unit` carrying `selected` (a TargetData or null) as its one target.
  Ref clone(PyObject* unit, PyObject* selected, bool keep_legacy) {
    const NativeFields::Places source = places_of(data_fields(), unit);
    NativeFields::Places target;
    if (selected) target = places_of(target_data_fields(), selected);
    Values<11> copy;
    copy.share(kSource, source[kSource]);
    copy.share(kTarget, keep_legacy ? source[kTarget] : Py_None);
    PyObject* plural = source[kPlural];
    if (selected && target[kTargetPlural] && target[kTargetPlural] != Py_None)
      plural = target[kTargetPlural];
    copy.set(kPlural, copy_flat<4>(plural_fields(), classes_.plural.get(), plural));
    copy.set(kMeta, selected ? merged_meta(source[kMeta], target[kTargetMeta])
                             : copy_flat<8>(meta_fields(), classes_.meta.get(), source[kMeta]));
    copy.share(kStatus, source[kStatus]);
    PyObject* comments = source[kComments];
    if (selected && target[kTargetComments]) {
      if (!PyList_CheckExact(target[kTargetComments])) throw NotNative{};
      if (PyList_GET_SIZE(target[kTargetComments]) > 0) comments = target[kTargetComments];
    }
    copy.set(kComments, copy_comments(comments));
    copy.set(kPreviousContext,
             copy_flat<4>(context_fields(), classes_.context.get(), source[kPreviousContext]));
    copy.set(kNextContext,
             copy_flat<4>(context_fields(), classes_.context.get(), source[kNextContext]));
    copy.set(kExtensions, copy_map(source[kExtensions]));
    if (!selected) {
      copy.set(kTags, keep_legacy ? copy_tags(source[kTags], nullptr, false)
                                  : copy_tags(source[kTags], nullptr, true));
      // A copy left with no target is new: the unit's status described the target it lost.
      if (!keep_legacy) copy.share(kStatus, classes_.status_new.get());
      return copy.build(data_fields(), classes_.data.get());
    }
    copy.share(kTarget, target[kText] ? target[kText] : Py_None);
    PyObject* status = target[kTargetStatus];
    if (status && status != classes_.status_unknown.get()) copy.share(kStatus, status);
    if (target[kTargetExtensions]) {
      Ref extensions = copy_map(source[kExtensions]);
      if (!extensions) extensions = checked_ref(PyDict_New());
      if (!PyDict_CheckExact(target[kTargetExtensions])) throw NotNative{};
      if (PyDict_Update(extensions.get(), target[kTargetExtensions]) < 0)
        pavix::py::throw_pending();
      copy.set(kExtensions, std::move(extensions));
    }
    PyObject* target_tags = target[kTargetTags] ? target[kTargetTags] : Py_None;
    copy.set(kTags, copy_tags(source[kTags], target_tags, true));
    return copy.build(data_fields(), classes_.data.get());
  }

 private:
  // The unit's tags with their target side replaced: by a copy of `target_tags` (a
  // TargetTags or None) when `replace` holds, else kept. No tags and nothing to put in stays
  // None; target tags on a unit without tags make new Tags with an empty source side.
  Ref copy_tags(PyObject* tags, PyObject* target_tags, bool replace) {
    const bool has_target = replace && target_tags && target_tags != Py_None;
    if (!tags || tags == Py_None) {
      if (!has_target) return Ref::borrow(Py_None);
      const NativeFields::Places side = places_of(target_tags_fields(), target_tags);
      Values<4> copy;
      copy.set(kTargetTagMap, copy_tag_map(side[0]));
      copy.set(kTargetParts, copy_parts(side[1]));
      return copy.build(tags_fields(), classes_.tags.get());
    }
    const NativeFields::Places places = places_of(tags_fields(), tags);
    Values<4> copy;
    copy.set(kSourceTagMap, copy_tag_map(places[kSourceTagMap]));
    copy.set(kSourceParts, copy_parts(places[kSourceParts]));
    if (!replace) {
      copy.set(kTargetTagMap, copy_tag_map(places[kTargetTagMap]));
      copy.set(kTargetParts, copy_parts(places[kTargetParts]));
    } else if (has_target) {
      const NativeFields::Places side = places_of(target_tags_fields(), target_tags);
      copy.set(kTargetTagMap, copy_tag_map(side[0]));
      copy.set(kTargetParts, copy_parts(side[1]));
    }
    return copy.build(tags_fields(), classes_.tags.get());
  }

  Ref copy_tag_map(PyObject* map) {
    if (!map) return {};
    if (!PyDict_CheckExact(map)) throw NotNative{};
    Ref copy = checked_ref(PyDict_New());
    Py_ssize_t position = 0;
    PyObject* key = nullptr;
    PyObject* code = nullptr;
    while (PyDict_Next(map, &position, &key, &code)) {
      Ref held_key = Ref::borrow(key);
      const NativeFields::Places places = places_of(tie_fields(), code);
      Values<9> entry;
      for (std::size_t i = 0; i < 9; ++i) entry.share(i, places[i]);
      entry.set(2, copy_map(places[2]));  // attributes
      Ref built = entry.build(tie_fields(), classes_.tie.get());
      if (PyDict_SetItem(copy.get(), held_key.get(), built.get()) < 0) pavix::py::throw_pending();
    }
    return copy;
  }

  Ref copy_parts(PyObject* parts) {
    if (!parts) return {};
    if (!PyList_CheckExact(parts)) throw NotNative{};
    const Py_ssize_t size = PyList_GET_SIZE(parts);
    Ref copy = checked_ref(PyList_New(size));
    for (Py_ssize_t i = 0; i < size; ++i) {
      PyObject* part = PyList_GET_ITEM(parts, i);
      NativeFields::Places places;
      Values<1> value;
      Ref built;
      if (text_part_fields().places(part, places)) {
        value.share(0, places[0]);
        built = value.build(text_part_fields(), classes_.text_part.get());
      } else {
        value.share(0, places_of(code_part_fields(), part)[0]);
        built = value.build(code_part_fields(), classes_.code_part.get());
      }
      PyList_SET_ITEM(copy.get(), i, built.release());
    }
    return copy;
  }

  Ref copy_comments(PyObject* comments) {
    if (!comments) return {};
    if (!PyList_CheckExact(comments)) throw NotNative{};
    const Py_ssize_t size = PyList_GET_SIZE(comments);
    Ref copy = checked_ref(PyList_New(size));
    for (Py_ssize_t i = 0; i < size; ++i) {
      const NativeFields::Places places = places_of(comment_fields(), PyList_GET_ITEM(comments, i));
      Values<5> comment;
      comment.share(0, places[0]);
      comment.share(1, places[1]);
      comment.set(2, copy_flat<4>(origin_fields(), classes_.origin.get(), places[2]));
      comment.share(3, places[3]);
      comment.set(4, copy_map(places[4]));
      PyList_SET_ITEM(copy.get(), i,
                      comment.build(comment_fields(), classes_.comment.get()).release());
    }
    return copy;
  }

  // The target's meta values where set (zero and empty included), else the base's; the
  // extensions of both, the target's winning. A null meta is one not made yet: all unset.
  Ref merged_meta(PyObject* base, PyObject* target) {
    NativeFields::Places base_places;
    NativeFields::Places target_places;
    if (base) base_places = places_of(meta_fields(), base);
    if (target) target_places = places_of(meta_fields(), target);
    Values<8> meta;
    for (std::size_t i = 0; i < kMetaExtensions; ++i) {
      PyObject* value = target ? target_places[i] : nullptr;
      if (!value || value == Py_None) value = base ? base_places[i] : nullptr;
      if (value) meta.share(i, value);
    }
    Ref extensions = copy_map(base ? base_places[kMetaExtensions] : nullptr);
    PyObject* update = target ? target_places[kMetaExtensions] : nullptr;
    if (update) {
      if (!PyDict_CheckExact(update)) throw NotNative{};
      if (!extensions) extensions = checked_ref(PyDict_New());
      if (PyDict_Update(extensions.get(), update) < 0) pavix::py::throw_pending();
    }
    meta.set(kMetaExtensions, std::move(extensions));
    return meta.build(meta_fields(), classes_.meta.get());
  }

  Classes classes_;
};

// _clone_for_target: `selected` is a TargetData or None.
nb::object clone_for_target(nb::handle unit, nb::handle selected, bool keep_legacy) {
  try {
    UnitCopier copier;
    PyObject* chosen = selected.is_none() ? nullptr : selected.ptr();
    return nb::steal(copier.clone(unit.ptr(), chosen, keep_legacy).release());
  } catch (const NotNative&) {
    return nb::borrow(Py_NotImplemented);
  }
}

// The units of one locale's document: a new dict from unit id to the copy of each unit kept
// for `locale`, carrying the translation the writers' one rule picks for it in a document
// whose target locale is `document_locale` (None: it has none); a unit without one is kept
// (with no target) only with `include_missing`.
nb::object select_units(nb::handle units, nb::handle locale, nb::handle document_locale,
                        bool include_missing) {
  if (!PyDict_CheckExact(units.ptr()) || !PyUnicode_CheckExact(locale.ptr()))
    return nb::borrow(Py_NotImplemented);
  try {
    UnitCopier copier;
    Ref result = checked_ref(PyDict_New());
    Py_ssize_t position = 0;
    PyObject* unit_id = nullptr;
    PyObject* unit = nullptr;
    while (PyDict_Next(units.ptr(), &position, &unit_id, &unit)) {
      Ref held_id = Ref::borrow(unit_id);
      Ref held_unit = Ref::borrow(unit);
      const NativeFields::Places places = places_of(data_fields(), unit);
      if (places[kTargets] && !PyDict_CheckExact(places[kTargets])) throw NotNative{};
      const pavix::py::SelectedTarget chosen = pavix::py::selected_target(
          unit, locale.ptr(), document_locale.ptr(), pavix::py::utf8_view(unit_id));
      const bool keep_legacy = !chosen.entry && chosen.text.get() != Py_None;
      if (!chosen.entry && !keep_legacy && !include_missing) continue;
      Ref copy = copier.clone(unit, chosen.entry.get(), keep_legacy);
      if (PyDict_SetItem(result.get(), held_id.get(), copy.get()) < 0) pavix::py::throw_pending();
    }
    return nb::steal(result.release());
  } catch (const NotNative&) {
    return nb::borrow(Py_NotImplemented);
  }
}

// Whether any unit of `units` (unit id -> unit) holds a per-locale target. A document naming
// no target locale whose units hold none is written whole: a split by locale would give no
// document of its own. The targets are read where the units keep them: no unit's deferred
// texts, codes or extensions are made.
nb::object units_hold_targets(nb::handle units) {
  if (!PyDict_CheckExact(units.ptr())) return nb::borrow(Py_NotImplemented);
  try {
    Py_ssize_t position = 0;
    PyObject* unit_id = nullptr;
    PyObject* unit = nullptr;
    while (PyDict_Next(units.ptr(), &position, &unit_id, &unit)) {
      NativeFields::Places places;
      if (!data_fields().places_keeping_deferred(unit, places)) throw NotNative{};
      PyObject* targets = places[kTargets];
      if (!targets || targets == Py_None) continue;
      if (!PyDict_CheckExact(targets)) throw NotNative{};
      if (PyDict_GET_SIZE(targets) > 0) return nb::borrow(Py_True);
    }
    return nb::borrow(Py_False);
  } catch (const NotNative&) {
    return nb::borrow(Py_NotImplemented);
  }
}

// The writers' one rule for one unit: (the chosen TargetData or None, the text or None). A
// unit whose entries leave its translation unsaid is refused when `refuse` (a writer asks),
// else it has none (a question about the unit).
nb::tuple selected_translation(nb::handle unit, nb::handle locale, nb::handle document_locale,
                               nb::handle unit_id, bool refuse) {
  const pavix::py::SelectedTarget chosen = pavix::py::selected_target(
      unit.ptr(), locale.ptr(), document_locale.ptr(), pavix::py::utf8_view(unit_id),
      refuse ? pavix::py::Unsaid::refused : pavix::py::Unsaid::none);
  nb::object entry = chosen.entry ? nb::borrow(chosen.entry.get()) : nb::none();
  return nb::make_tuple(entry, nb::borrow(chosen.text.get()));
}

// A locale as the comparison reads it; one that is no str, or holds a lone surrogate, is only
// ever equal to itself.
std::optional<std::string_view> locale_view(PyObject* locale) {
  if (!PyUnicode_Check(locale)) return std::nullopt;
  return pavix::py::utf8_view_unless_surrogates(locale);
}

// Appends to `locales` (a list of str) each locale of `targets` (a unit's dict) not yet in it,
// in order, as `same_locale` compares; an empty key is none. A locale that is the document's
// own (`document_locale`, None: none) at another level of detail ("sl-SI" in a document in
// "sl") is that locale, unless the unit also holds the document's locale itself.
void extend_with_unit(PyObject* locales, PyObject* targets,
                      std::optional<std::string_view> document_locale) {
  if (!PyDict_Check(targets) || PyDict_GET_SIZE(targets) == 0) return;
  bool holds_document_locale = false;
  Py_ssize_t position = 0;
  PyObject* key = nullptr;
  PyObject* entry = nullptr;
  if (document_locale) {
    while (PyDict_Next(targets, &position, &key, &entry)) {
      const auto each = locale_view(key);
      if (each && pavix::text::same_locale(*each, *document_locale)) holds_document_locale = true;
    }
    position = 0;
  }
  while (PyDict_Next(targets, &position, &key, &entry)) {
    const auto each = locale_view(key);
    if (each && each->empty()) continue;
    if (each && document_locale && !holds_document_locale &&
        pavix::text::same_language_other_detail(*each, *document_locale))
      continue;
    bool known = false;
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(locales) && !known; ++i) {
      PyObject* listed = PyList_GET_ITEM(locales, i);
      const int equal = PyObject_RichCompareBool(listed, key, Py_EQ);
      if (equal < 0) pavix::py::throw_pending();
      const auto other = locale_view(listed);
      known = equal == 1 || (each && other && pavix::text::same_locale(*each, *other));
    }
    if (!known && PyList_Append(locales, key) < 0) pavix::py::throw_pending();
  }
}

std::optional<std::string_view> optional_locale(nb::handle document_locale) {
  if (document_locale.is_none()) return std::nullopt;
  return locale_view(document_locale.ptr());
}

// extend_with_unit for one unit's `targets`.
void extend_unit_locales(nb::list locales, nb::handle targets, nb::handle document_locale) {
  extend_with_unit(locales.ptr(), targets.ptr(), optional_locale(document_locale));
}

// extend_with_unit for every unit of `units` (unit id -> unit), read where the units keep
// their targets: no unit's deferred values are made. A unit that is no record of the package's
// class is read by its attribute; one that has none is left to the writer, which refuses it
// in its turn.
void extend_units_locales(nb::list locales, nb::handle units, nb::handle document_locale) {
  if (!PyDict_Check(units.ptr())) pavix::py::throw_expected("dict", units.ptr());
  const std::optional<std::string_view> document = optional_locale(document_locale);
  const Ref held_units = Ref::borrow(units.ptr());
  Py_ssize_t position = 0;
  PyObject* unit_id = nullptr;
  PyObject* unit = nullptr;
  while (PyDict_Next(units.ptr(), &position, &unit_id, &unit)) {
    const Ref held_unit = Ref::borrow(unit);
    NativeFields::Places places;
    Ref targets;
    if (data_fields().places_keeping_deferred(unit, places)) {
      if (!places[kTargets]) continue;
      targets = Ref::borrow(places[kTargets]);
    } else {
      targets = Ref(PyObject_GetAttrString(unit, "targets"));
      if (!targets) {
        PyErr_Clear();
        continue;
      }
    }
    extend_with_unit(locales.ptr(), targets.get(), document);
  }
}

// Whether two locales are one, as every writer compares them (pavix/text/same_locale.hpp:
// "fr_fr" is "fr-FR"); a value that is no str, or holds a lone surrogate, is only equal to
// itself.
bool same_locale(nb::handle left, nb::handle right) {
  const int equal = PyObject_RichCompareBool(left.ptr(), right.ptr(), Py_EQ);
  if (equal < 0) pavix::py::throw_pending();
  if (equal == 1) return true;
  if (!PyUnicode_Check(left.ptr()) || !PyUnicode_Check(right.ptr())) return false;
  const auto a = pavix::py::utf8_view_unless_surrogates(left.ptr());
  const auto b = pavix::py::utf8_view_unless_surrogates(right.ptr());
  return a && b && pavix::text::same_locale(*a, *b);
}

}  // namespace

PAVIX_BINDINGS(target_clone) {
  nb::module_ sub = pavix::bind::submodule(m, "target_clone", "Per-locale copies of units");
  sub.def("clone_for_target", &clone_for_target, nb::arg("unit").none(), nb::arg("selected").none(),
          nb::arg("keep_legacy"));
  sub.def("select_units", &select_units, nb::arg("units").none(), nb::arg("locale").none(),
          nb::arg("document_locale").none(), nb::arg("include_missing"));
  sub.def("units_hold_targets", &units_hold_targets, nb::arg("units").none());
  sub.def("selected_translation", &selected_translation, nb::arg("unit"), nb::arg("locale").none(),
          nb::arg("document_locale").none(), nb::arg("unit_id"), nb::arg("refuse"));
  sub.def("extend_unit_locales", &extend_unit_locales, nb::arg("locales"),
          nb::arg("targets").none(), nb::arg("document_locale").none());
  sub.def("extend_units_locales", &extend_units_locales, nb::arg("locales"),
          nb::arg("units").none(), nb::arg("document_locale").none());
  sub.def("same_locale", &same_locale, nb::arg("left").none(), nb::arg("right").none());
}
