/*
 * Answers a regeneration's requests for translations by unit id, from either an in-memory dict or
 * a one-way stream of (id, unit) pairs. The central path is selected(): unit() finds and projects
 * the unit, selected_target() picks the text, and the tallies move; replacement() and
 * replacement_text() wrap it. The unit read last is kept, so asking again for the same id needs no
 * second lookup. Lookups, first_translated() and first_unplaced() share one stream position, so
 * what one of them reads is gone for the others. Placement watching has to start before the walk,
 * because a stream's units are judged as they go by.
 */
#include "bindings/regen/unit_replacements.hpp"

#include <nanobind/nanobind.h>

#include "bindings/exporters/projected_unit.hpp"
#include "export_unit/unfinished_translation.hpp"
#include "export_unit/written_state.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/close_if_closable.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/named_attribute.hpp"
#include "pavix/py/selected_target.hpp"
#include "pavix/py/text.hpp"
#include "pavix/py/unencodable_unit.hpp"
#include "pavix/text/same_locale.hpp"
#include "xliff/states.hpp"

namespace nb = nanobind;

namespace pavix::regen {

namespace {

// A unit id for a message: the str, or nothing for a key of another type; an id UTF-8
// cannot encode refuses its unit.
std::string_view id_of(PyObject* id) {
  if (!PyUnicode_Check(id)) return std::string_view();
  return pavix::py::naming_unencodable_unit(id, [&] { return pavix::py::utf8_view(id); });
}

using pavix::py::Ref;

using pavix::py::attribute;

// dict.get(key) on a mapping, as a new reference (None when absent).
Ref mapping_get(PyObject* mapping, PyObject* key) {
  if (PyDict_Check(mapping)) {
    PyObject* found = PyDict_GetItemWithError(mapping, key);
    // A null result without a pending error just means the key is absent; with one, hashing or
    // comparing the key failed. A stored None and a missing key look the same to the caller.
    if (!found && PyErr_Occurred()) pavix::py::throw_pending();
    return Ref::borrow(found ? found : Py_None);
  }
  Ref found(PyObject_CallMethod(mapping, "get", "O", key));
  if (!found) pavix::py::throw_pending();
  return found;
}

// `first, second = item` with the interpreter's own errors.
void unpack_pair(PyObject* item, Ref& first, Ref& second) {
  // Only an exact tuple takes the short way: a subclass may define its own iteration, which the
  // general path below respects.
  if (PyTuple_CheckExact(item) && PyTuple_GET_SIZE(item) == 2) {
    first = Ref::borrow(PyTuple_GET_ITEM(item, 0));
    second = Ref::borrow(PyTuple_GET_ITEM(item, 1));
    return;
  }
  Ref iterator(PyObject_GetIter(item));
  if (!iterator) {
    PyErr_Clear();  // the interpreter's own message for unpacking stands in for it
    pavix::throw_error(pavix::ErrorCode::cannot_unpack_non_iterable,
                       std::string_view(Py_TYPE(item)->tp_name).substr(0, 200));
  }
  // The third slot tells exactly two values from more without draining the iterator. An item of
  // five values stops with count at 3 and is refused as too many; an item of one stops at 1 and is
  // reported as 1 of the 2 needed.
  Ref values[3];
  int count = 0;
  for (; count < 3; ++count) {
    values[count] = Ref(PyIter_Next(iterator.get()));
    if (!values[count]) break;
  }
  // PyIter_Next returns null both at the end and on failure, so a pending error has to be raised
  // before count is trusted.
  if (PyErr_Occurred()) pavix::py::throw_pending();
  if (count < 2) pavix::throw_error(pavix::ErrorCode::not_enough_values_to_unpack, 2, count);
  if (count > 2) pavix::throw_error(pavix::ErrorCode::too_many_values_to_unpack, 2);
  first = std::move(values[0]);
  second = std::move(values[1]);
}

// An iterator over `unit.targets.<view>()` ("items", "values").
Ref targets_iterator(PyObject* unit, const char* view) {
  Ref targets = attribute(unit, "targets");
  Ref viewed(PyObject_CallMethod(targets.get(), view, nullptr));
  if (!viewed) pavix::py::throw_pending();
  Ref iterator(PyObject_GetIter(viewed.get()));
  if (!iterator) pavix::py::throw_pending();
  return iterator;
}

// Two locales as pavix/text/same_locale.hpp compares them ("fr_fr" is "fr-FR"); a value
// that is no str is only equal to itself.
bool same_locale(PyObject* left, PyObject* right) {
  // Identity comes first so that None matches None, which the str test below would turn down.
  if (left == right) return true;
  if (!PyUnicode_Check(left) || !PyUnicode_Check(right)) return false;
  const std::optional<std::string_view> a = pavix::py::utf8_view_unless_surrogates(left);
  const std::optional<std::string_view> b = pavix::py::utf8_view_unless_surrogates(right);
  // A locale holding a lone surrogate has no view and so matches nothing but the very same object.
  return a && b && pavix::text::same_locale(*a, *b);
}

// The word of a status (a TranslationStatus, a str), "unknown" for anything else.
std::string_view status_word(PyObject* status) {
  return PyUnicode_Check(status) ? pavix::py::utf8_view(status) : std::string_view("unknown");
}

// The XLIFF state a record's extensions carry, or none.
std::optional<std::string> carried_state(PyObject* record) {
  Ref extensions = attribute(record, "extensions");
  if (!PyDict_Check(extensions.get())) return std::nullopt;
  PyObject* state = PyDict_GetItemString(extensions.get(), xliff::kKeptStateExtension.data());
  if (!state || !PyUnicode_Check(state)) return std::nullopt;
  // Returned as a copy because the view points into a str that may be held only by `extensions`,
  // which is released on return.
  return std::string(pavix::py::utf8_view(state));
}

// What the status and carried state of the translation `entry` (a TargetData, or null for
// the legacy target) of the projected `unit` say of it, by the status the writers give it
// (the entry's unless unknown, else the unit's) and the state the entry or the unit carries:
// whether it is unfinished, and the status cell a sheet then gives it.
struct Standing {
  bool unfinished = false;
  std::string status_cell;
};

// Combines two fallbacks, one for the status and one for the state, each going from the entry to
// the unit on its own. An entry with status "unknown" in a unit with status "draft" counts as
// draft, and so as unfinished.
Standing translation_standing(PyObject* unit, PyObject* entry) {
  Ref status;
  if (entry) {
    status = attribute(entry, "status");
    // A status that is no str also reads as "unknown" and so falls back to the unit's.
    if (status_word(status.get()) == "unknown") status = Ref();
  }
  if (!status) status = attribute(unit, "status");
  const std::string_view word = status_word(status.get());
  std::optional<std::string> state;
  if (entry) state = carried_state(entry);
  if (!state) state = carried_state(unit);
  Standing standing;
  // "draft" and "rejected" are unfinished whatever the state says. Any other word needs a carried
  // state to be unfinished: "unknown" with no state gives false and leaves the status cell empty.
  standing.unfinished = word == "draft" || word == "rejected" ||
                        (state && export_unit::unfinished_state_stands(word, &*state));
  if (standing.unfinished) standing.status_cell = export_unit::sheet_status_cell(word, state, true);
  return standing;
}

}  // namespace

// Picks the mode for the object's whole life: an instance of the base structure class is read
// through its `data`, anything else as a stream through its `items`.
UnitReplacements::UnitReplacements(PyObject* document, PyObject* resolve_placeholders) {
  // Only a real bool is accepted; a merely truthy value such as 1 is refused.
  if (!PyBool_Check(resolve_placeholders)) pavix::py::throw_expected("bool", resolve_placeholders);
  resolve_ = resolve_placeholders == Py_True;
  Ref base = pavix::py::model_class(pavix::py::ModelClass::base_structure).get();
  if (!base) pavix::py::throw_pending();
  const int in_memory = PyObject_IsInstance(document, base.get());
  if (in_memory < 0) pavix::py::throw_pending();
  document_locale_ = attribute(document, "target_locale");
  if (in_memory) {
    units_ = attribute(document, "data");
    return;
  }
  streaming_ = true;
  Ref items = attribute(document, "items");
  // `items` is an attribute that is iterated, not a method that is called. No pair is asked for
  // yet, so watching can still start before the first one is read.
  items_ = Ref(PyObject_GetIter(items.get()));
  if (!items_) pavix::py::throw_pending();
}

// Does nothing when the stream has already ended or been closed. Otherwise no exception may leave
// a destructor, so a Python error from closing is reported as unraisable and any other is dropped.
UnitReplacements::~UnitReplacements() {
  if (!items_) return;
  try {
    end_stream();
  } catch (nb::python_error& error) {
    error.discard_as_unraisable("closing the units of a regeneration");
  } catch (...) {
  }
}

// Id and unit are replaced together because unit() takes last_unit_ to be the answer for last_id_.
void UnitReplacements::remember(PyObject* unit_id, Ref unit) {
  last_id_ = Ref::borrow(unit_id);
  last_unit_ = std::move(unit);
}

void UnitReplacements::expect_open() const {
  if (closed_) pavix::throw_error(pavix::ErrorCode::regeneration_units_closed);
}

// Looks in the remembered unit first, then in the dict or the stream. A unit asked for in two
// locales in a row is thus projected once, and in a stream this is the only way to get the same
// unit twice.
Ref UnitReplacements::unit(PyObject* unit_id) {
  expect_open();
  if (last_unit_) {
    const int same = PyObject_RichCompareBool(last_id_.get(), unit_id, Py_EQ);
    if (same < 0) pavix::py::throw_pending();
    if (same) return last_unit_;
  }
  if (!streaming_) {
    Ref found = mapping_get(units_.get(), unit_id);
    // An absent id is neither noted as placed nor remembered, so the unit answered before it stays
    // available.
    if (found.get() == Py_None) return found;
    note_placed(unit_id);
    remember(unit_id, pavix::exporters::projected_unit(found.get(), resolve_, unit_id));
    return last_unit_;
  }
  // The stream has ended, so every id but the remembered one is answered with None.
  if (!items_) return Ref::borrow(Py_None);
  try {
    return next_in_stream(unit_id);
  } catch (...) {
    // A failed stream is closed at once and cannot be read further. An error from closing it is
    // swallowed so that the first error is the one the caller sees.
    try {
      end_stream();
    } catch (...) {
    }
    throw;
  }
}

// Reads the stream up to `unit_id`, projecting every unit passed; at the end of the stream
// the stream is closed and None answered.
Ref UnitReplacements::next_in_stream(PyObject* unit_id) {
  // With a stream of a, b, c, asking for b passes a and returns b. Asking for a after that reads
  // c, reaches the end and answers None, so ids have to be asked for in stream order.
  while (Ref item{PyIter_Next(items_.get())}) {
    Ref item_id, unit;
    unpack_pair(item.get(), item_id, unit);
    // Remembered before the ids are compared, so a match and the check of a passed unit both use
    // this one projection.
    remember(item_id.get(), pavix::exporters::projected_unit(unit.get(), resolve_, item_id.get()));
    const int same = PyObject_RichCompareBool(item_id.get(), unit_id, Py_EQ);
    if (same < 0) pavix::py::throw_pending();
    if (same) return last_unit_;
    // Passed over: the stream cannot answer this unit again, so its translation is lost.
    if (!first_passed_ && watched_locales_ &&
        translated_for_watched(last_unit_.get(), item_id.get()))
      first_passed_ = item_id;
  }
  // Without this check a stream that failed midway would pass for one that ended, and the units
  // left would be answered with None.
  if (PyErr_Occurred()) pavix::py::throw_pending();
  end_stream();
  return Ref::borrow(Py_None);
}

// placed_ exists only while an in-memory document is watched; otherwise this does nothing.
void UnitReplacements::note_placed(PyObject* unit_id) {
  if (placed_ && PySet_Add(placed_.get(), unit_id) < 0) pavix::py::throw_pending();
}

// True as soon as one watched locale has a text. A str goes through the same choice of target as
// the writing does, so any fallback made there counts here too.
bool UnitReplacements::translated_for_watched(PyObject* unit, PyObject* unit_id) {
  const nanobind::object locales =
      pavix::py::fast_sequence(watched_locales_.get(), "locales: tuple");
  const Py_ssize_t count = PySequence_Fast_GET_SIZE(locales.ptr());
  for (Py_ssize_t at = 0; at < count; ++at) {
    PyObject* locale = PySequence_Fast_GET_ITEM(locales.ptr(), at);
    if (locale != Py_None) {
      if (target_text(unit, locale, document_locale_.get(), id_of(unit_id)).get() != Py_None)
        return true;
      continue;
    }
    // None stands for any text: the legacy target, or an entry of any locale. Only None counts as
    // no text, so an empty str is a translation here.
    if (attribute(unit, "target").get() != Py_None) return true;
    Ref iterator = targets_iterator(unit, "values");
    while (Ref target{PyIter_Next(iterator.get())}) {
      if (target.get() != Py_None && attribute(target.get(), "text").get() != Py_None) return true;
    }
    if (PyErr_Occurred()) pavix::py::throw_pending();
  }
  return false;
}

// Watches for None, so a unit never asked for is unplaced if it holds any text at all. Only an
// in-memory document needs the dict of asked locales, since a streamed unit is judged when it is
// asked for.
void UnitReplacements::watch_each_locale() {
  Ref any(PyTuple_Pack(1, Py_None));
  if (!any) pavix::py::throw_pending();
  watch_placement(any.get());
  each_locale_ = true;
  if (!streaming_) {
    asked_ = Ref(PyDict_New());
    if (!asked_) pavix::py::throw_pending();
  }
}

void UnitReplacements::note_asked(PyObject* unit_id, PyObject* unit, PyObject* locale) {
  if (streaming_) {
    // A stream answers each unit once, for the one place it stands in.
    if (first_passed_) return;
    Ref asked(PyList_New(0));
    if (!asked || PyList_Append(asked.get(), locale) < 0) pavix::py::throw_pending();
    if (has_unasked_text(unit, asked.get())) first_passed_ = Ref::borrow(unit_id);
    return;
  }
  PyObject* asked = PyDict_GetItemWithError(asked_.get(), unit_id);
  if (!asked) {
    if (PyErr_Occurred()) pavix::py::throw_pending();
    Ref made(PyList_New(0));
    if (!made || PyDict_SetItem(asked_.get(), unit_id, made.get()) < 0) pavix::py::throw_pending();
    // The dict now holds the list, so the borrowed pointer stays valid after `made` is released.
    asked = made.get();
  }
  if (PyList_Append(asked, locale) < 0) pavix::py::throw_pending();
}

// Expects `asked` to hold only str or None. For a unit with texts for "fr-FR" and "de", asked
// ["fr_fr"], the first matches and the second does not, so the answer is true; asked [None], it is
// false at once.
bool UnitReplacements::has_unasked_text(PyObject* unit, PyObject* asked) {
  const Py_ssize_t count = PyList_GET_SIZE(asked);
  for (Py_ssize_t at = 0; at < count; ++at)
    if (PyList_GET_ITEM(asked, at) == Py_None) return false;
  auto asked_for = [&](PyObject* locale) {
    for (Py_ssize_t at = 0; at < count; ++at)
      if (same_locale(PyList_GET_ITEM(asked, at), locale)) return true;
    return false;
  };
  Ref iterator = targets_iterator(unit, "items");
  while (Ref item{PyIter_Next(iterator.get())}) {
    Ref locale, entry;
    unpack_pair(item.get(), locale, entry);
    if (entry.get() == Py_None || attribute(entry.get(), "text").get() == Py_None) continue;
    if (!asked_for(locale.get())) return true;
  }
  if (PyErr_Occurred()) pavix::py::throw_pending();
  // A legacy target speaks for the document's locale alone, when it has one.
  PyObject* document_locale = document_locale_.get();
  // With a document locale of "fr" and asked ["de"], a legacy target is an unasked text; with no
  // document locale it is never one.
  return document_locale != Py_None && attribute(unit, "target").get() != Py_None &&
         !asked_for(document_locale);
}

// Starting a watch again drops the earlier finding and the earlier set of placed ids. For a stream
// placed_ stays null, since a unit not yet read cannot have been asked for.
void UnitReplacements::watch_placement(PyObject* locales) {
  expect_open();
  if (!PyTuple_Check(locales)) pavix::py::throw_expected("tuple", locales);
  watched_locales_ = Ref::borrow(locales);
  first_passed_ = Ref();
  if (!streaming_) {
    placed_ = Ref(PySet_New(nullptr));
    if (!placed_) pavix::py::throw_pending();
    // The unit answered last was asked for already.
    if (last_unit_) note_placed(last_id_.get());
  }
}

// A unit flagged during the walk is answered without further reading. Otherwise the unread pairs
// are judged in order: in a dict of a, b, c where a was placed and b has no text, a translated c
// is the answer.
Ref UnitReplacements::first_unplaced() {
  expect_open();
  if (!watched_locales_) pavix::throw_error(pavix::ErrorCode::placement_not_watched);
  if (first_passed_) return first_passed_;
  Ref iterator = unread_items();
  if (!iterator) return Ref::borrow(Py_None);
  try {
    while (Ref item{PyIter_Next(iterator.get())}) {
      Ref item_id, unit;
      unpack_pair(item.get(), item_id, unit);
      if (!streaming_) {
        // Under watch_placement() a placed unit is simply skipped; under watch_each_locale() its
        // texts are still compared with the locales it was asked for.
        const int placed = PySet_Contains(placed_.get(), item_id.get());
        if (placed < 0) pavix::py::throw_pending();
        if (placed) {
          PyObject* asked =
              each_locale_ ? PyDict_GetItemWithError(asked_.get(), item_id.get()) : nullptr;
          // `asked` is also null when no lookup was made or the id has no list, so only a pending
          // error counts as a failure.
          if (!asked && PyErr_Occurred()) pavix::py::throw_pending();
          if (asked && has_unasked_text(unit.get(), asked)) return item_id;
          continue;
        }
      }
      Ref projected = pavix::exporters::projected_unit(unit.get(), resolve_, item_id.get());
      if (translated_for_watched(projected.get(), item_id.get())) return item_id;
    }
    if (PyErr_Occurred()) pavix::py::throw_pending();
  } catch (...) {
    if (streaming_) {
      // As in unit(), the error from the walk outlives any error from closing the stream.
      try {
        end_stream();
      } catch (...) {
      }
    }
    throw;
  }
  if (streaming_) end_stream();
  return Ref::borrow(Py_None);
}

// Judges only the unit answered last, the one projection still held, so it has to be called before
// another unit is read; any other id is ignored. Once a unit is flagged, later ones change
// nothing.
void UnitReplacements::note_not_taken(PyObject* unit_id) {
  expect_open();
  if (first_passed_ || !watched_locales_ || !last_unit_) return;
  const int same = PyObject_RichCompareBool(last_id_.get(), unit_id, Py_EQ);
  if (same < 0) pavix::py::throw_pending();
  if (same && translated_for_watched(last_unit_.get(), unit_id))
    first_passed_ = Ref::borrow(unit_id);
}

Ref UnitReplacements::replacement(PyObject* unit_id, PyObject* locale) {
  return selected(unit_id, locale).text;
}

// A missing unit is tallied before the locale is checked. A unit that is found but has no text for
// the locale moves neither tally.
pavix::py::SelectedTarget UnitReplacements::selected(PyObject* unit_id, PyObject* locale) {
  Ref found = unit(unit_id);
  if (found.get() == Py_None) {
    ++missed_;
    // The text is None, not a null Ref, because callers compare it with Py_None.
    return {Ref(), std::move(found)};
  }
  if (locale != Py_None && !PyUnicode_Check(locale))
    pavix::py::throw_expected("str or None", locale);
  // Noted before the choice is made, so the locale counts as asked for even when no text is found.
  if (each_locale_) note_asked(unit_id, found.get(), locale);
  pavix::py::SelectedTarget chosen =
      pavix::py::selected_target(found.get(), locale, document_locale_.get(), id_of(unit_id));
  if (chosen.text.get() != Py_None) {
    // Every rewriter writes the text as UTF-8: one it cannot encode (a lone surrogate) is
    // refused here by the unit's id, before any rewriter meets it.
    pavix::py::naming_unencodable_unit(unit_id, [&] { pavix::py::utf8_view(chosen.text.get()); });
    // Counts answers, not units: the same text asked for twice adds two. A text refused above is
    // not counted.
    ++applied_;
  }
  return chosen;
}

// When there is no text, `unfinished` and `unfinished_cell` are left untouched, so the caller has
// to give them their starting values.
std::optional<std::string> UnitReplacements::replacement_text(std::string_view unit_id,
                                                              PyObject* locale, bool* unfinished,
                                                              std::string* unfinished_cell) {
  // The id is decoded as UTF-8 here, and bytes that are not valid UTF-8 raise instead of counting
  // as missed.
  Ref id(PyUnicode_FromStringAndSize(unit_id.data(), static_cast<Py_ssize_t>(unit_id.size())));
  if (!id) pavix::py::throw_pending();
  pavix::py::SelectedTarget chosen = selected(id.get(), locale);
  if (chosen.text.get() == Py_None) return std::nullopt;
  // A text is found only in a unit found, which is the one answered last.
  if (unfinished || unfinished_cell) {
    Standing standing = translation_standing(last_unit_.get(), chosen.entry.get());
    if (unfinished) *unfinished = standing.unfinished;
    if (unfinished_cell) *unfinished_cell = std::move(standing.status_cell);
  }
  return std::string(pavix::py::utf8_view(chosen.text.get()));
}

// For a stream this is the shared iterator itself, so reading from it also moves unit() forward.
// An in-memory document gets a fresh iterator over all its units on each call.
Ref UnitReplacements::unread_items() {
  if (streaming_) return items_;
  Ref items(PyObject_CallMethod(units_.get(), "items", nullptr));
  if (!items) pavix::py::throw_pending();
  Ref iterator(PyObject_GetIter(items.get()));
  if (!iterator) pavix::py::throw_pending();
  return iterator;
}

// Units read here are not remembered, so in a stream unit() can no longer answer them. A hit
// returns at once and leaves the stream open just after that unit; only reaching the end closes
// it.
Ref UnitReplacements::first_translated(PyObject* locale) {
  expect_open();
  Ref iterator = unread_items();
  if (!iterator) return Ref::borrow(Py_None);
  while (Ref item{PyIter_Next(iterator.get())}) {
    Ref item_id, unit;
    unpack_pair(item.get(), item_id, unit);
    Ref projected = pavix::exporters::projected_unit(unit.get(), resolve_, item_id.get());
    if (target_text(projected.get(), locale, document_locale_.get(), id_of(item_id.get())).get() !=
        Py_None)
      return item_id;
  }
  if (PyErr_Occurred()) pavix::py::throw_pending();
  if (streaming_) end_stream();
  return Ref::borrow(Py_None);
}

void UnitReplacements::close() {
  // Set before the stream is closed, so that later steps are refused even if closing raises.
  closed_ = true;
  end_stream();
}

void UnitReplacements::end_stream() {
  // items_ is emptied before the iterator's own close runs, so a close that raises is not tried
  // again by the destructor or a later call.
  Ref items = std::move(items_);
  if (!items) return;
  pavix::py::close_if_closable(items.get());
}

Ref target_text(PyObject* unit, PyObject* locale, PyObject* document_locale,
                std::string_view unit_id) {
  // watch_placement() checks only that it got a tuple, so a wrong item inside it is refused here,
  // when it is first used.
  if (locale != Py_None && !PyUnicode_Check(locale))
    pavix::py::throw_expected("str or None", locale);
  return pavix::py::selected_target(unit, locale, document_locale, unit_id).text;
}

}  // namespace pavix::regen
