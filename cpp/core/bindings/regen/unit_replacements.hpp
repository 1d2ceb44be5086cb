// The translations a regeneration writes, asked for by unit id: the unit is found (any order
// in an in-memory document, forward only in stream order in a streaming one), projected for
// export, and its target for a locale chosen, with a tally of the texts applied and of the
// keys the document never answered. The rewriters of every format share it. It also tells
// which translated units the original never asked for: those a run could not place.
#pragma once

#include <Python.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "pavix/py/borrow_guard.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/selected_target.hpp"

namespace pavix::regen {

class UnitReplacements {
 public:
  UnitReplacements(PyObject* document, PyObject* resolve_placeholders);
  UnitReplacements(const UnitReplacements&) = delete;
  UnitReplacements& operator=(const UnitReplacements&) = delete;
  ~UnitReplacements();

  // The projected unit of `unit_id` (a str), or None; a new reference.
  pavix::py::Ref unit(PyObject* unit_id);
  // The text for `locale` (a str or None) of that unit, or None; counted in the tally.
  pavix::py::Ref replacement(PyObject* unit_id, PyObject* locale);
  // The same with the place it was taken from: the `targets` entry, or none for the legacy
  // target, whose inline parts are those of the unit's tags. A rewriter that writes parts
  // takes them from there, never from the other place, which may hold an older text.
  pavix::py::SelectedTarget selected(PyObject* unit_id, PyObject* locale);
  // replacement() for a UTF-8 id, the text as UTF-8: what the native rewriters ask. With
  // `unfinished`, also whether that translation is unfinished
  // (export_unit/unfinished_translation.hpp), as its status and carried state say; with
  // `unfinished_cell`, the status cell a sheet gives an unfinished one, which reads back as
  // not done (export_unit/written_state.hpp), or the empty text for a finished one.
  std::optional<std::string> replacement_text(std::string_view unit_id, PyObject* locale,
                                              bool* unfinished = nullptr,
                                              std::string* unfinished_cell = nullptr);
  // The id of the first unit not yet read that has a text for `locale`, or None: what a
  // rewrite that has nowhere to put translations checks before it reports success. It reads
  // a streaming document to its end; not counted in the tally.
  pavix::py::Ref first_translated(PyObject* locale);
  // Starts watching for translations the original has no place for: `locales` (a tuple of str
  // or None, None standing for any text of the unit) are those the run writes. Called before
  // the original is walked, so the units a streaming walk passes over are judged as it passes.
  void watch_placement(PyObject* locales);
  // watch_placement() for a run that writes each unit under the locale of the place it
  // stands in (its file's): besides, a unit asked for is unplaced when it holds a text for a
  // locale it was never asked for (a target of another file's locale, or a legacy target of
  // the document's locale in a file of another). A unit asked for without a locale counts as
  // asked for all.
  void watch_each_locale();
  // After the walk: the id of the first unit the original never asked for, or asked for
  // without taking its text (note_not_taken), that has a text for one of the watched locales,
  // or None. It reads a streaming document to its end.
  pavix::py::Ref first_unplaced();
  // The original asked for `unit_id` and found no text for the locale it asked: the unit's
  // translation is lost when it has a text for a watched locale.
  void note_not_taken(PyObject* unit_id);
  // The dict of an in-memory document, borrowed; null for a streaming one.
  PyObject* in_memory_units() const { return streaming_ ? nullptr : units_.get(); }
  // Closes the stream of a streaming document. Every later step raises ValueError ("the
  // units of the regeneration are closed"): a walk between two steps must not take the
  // closed stream for the end of the document and write the original untranslated.
  void close();

  // Held by every bound method and by each regeneration for its whole run: the walk over a
  // streaming document runs interpreter code, so another thread may get in meanwhile, and
  // its close() must not take the stream from under the walk ("Already borrowed").
  pavix::py::BorrowFlag& borrow() { return borrow_; }

  // The document's target locale (borrowed), or None.
  PyObject* document_locale() const { return document_locale_.get(); }

  std::size_t applied() const { return applied_; }
  std::size_t missed() const { return missed_; }
  // Tallies a key the document could not answer without asking for it.
  void count_missed() { ++missed_; }

 private:
  void expect_open() const;
  // Closes the stream of a streaming document that ended or failed; the last unit stays
  // answerable, and a unit the stream no longer holds is answered with None.
  void end_stream();
  pavix::py::Ref next_in_stream(PyObject* unit_id);
  // The (id, unit) pairs not read yet: the open stream of a streaming document (null once
  // closed), or all the units of an in-memory one.
  pavix::py::Ref unread_items();
  void remember(PyObject* unit_id, pavix::py::Ref unit);
  bool translated_for_watched(PyObject* unit, PyObject* unit_id);
  void note_placed(PyObject* unit_id);
  // Under watch_each_locale(): the unit of `unit_id` was asked for `locale`.
  void note_asked(PyObject* unit_id, PyObject* unit, PyObject* locale);
  // Whether `unit` holds a text for a locale none of `asked` (a list of str or None) is.
  bool has_unasked_text(PyObject* unit, PyObject* asked);

  pavix::py::BorrowFlag borrow_;
  pavix::py::Ref units_;  // the dict of an in-memory document
  pavix::py::Ref items_;  // the open item iterator of a streaming document
  bool streaming_ = false;
  bool closed_ = false;  // by close(): no step is answered any more
  bool resolve_ = true;
  pavix::py::Ref last_id_;
  pavix::py::Ref last_unit_;
  std::size_t applied_ = 0;
  std::size_t missed_ = 0;
  // Placement watch: the locales, the ids an in-memory document answered, and the first
  // translated unit a streaming walk passed over or the original did not take.
  pavix::py::Ref watched_locales_;
  pavix::py::Ref document_locale_;  // the document's target locale, or None
  pavix::py::Ref placed_;
  pavix::py::Ref first_passed_;
  bool each_locale_ = false;
  pavix::py::Ref asked_;  // in-memory, under watch_each_locale(): dict id -> locales asked
};

// The text the writers' one rule picks of a projected unit for `locale` (None: no locale) in a
// document whose target locale is `document_locale`. A new reference to a str or None.
pavix::py::Ref target_text(PyObject* unit, PyObject* locale, PyObject* document_locale,
                           std::string_view unit_id);

}  // namespace pavix::regen
