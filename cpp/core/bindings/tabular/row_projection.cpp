/*
 * Turns one unit into a row of text cells. The constructor resolves the column pairs once and
 * notes which costlier parts the columns need. Per unit, the parts are then gathered either from
 * the Python object or from a native record, and laid out in column order by a step both paths
 * share. The two ways of gathering apply parallel rules for status, comments and translations, so
 * a rule changed in one usually has to change in the other. Cells are views, so the objects or
 * record behind them must outlive the row.
 */
#include "bindings/tabular/row_projection.hpp"

#include "bindings/exporters/projected_unit.hpp"
#include "export_unit/written_state.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/data_model_classes.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/record.hpp"
#include "pavix/py/record_field.hpp"
#include "pavix/py/selected_target.hpp"
#include "pavix/py/text.hpp"
#include "unit/settled_translations.hpp"
#include "unit/status.hpp"
#include "xliff/states.hpp"

namespace nb = nanobind;

namespace pavix::tabular::binding {
namespace {

using pavix::py::Ref;
using Field = pavix::py::RecordField;

// The numbers given to the fields below are positions in these lists: "status" is 2 in Data but 1
// in TargetData. Reordering a list means renumbering its fields.
const pavix::record::NativeFields kDataFields{
    "Data", {"source", "target", "status", "targets", "comments", "extensions"}};
const pavix::record::NativeFields kTargetFields{"TargetData", {"text", "status"}};
const pavix::record::NativeFields kCommentFields{"Comment", {"context"}};

// Made once and never released. The targets and extensions fields share this one dict, so nothing
// may write to it.
PyObject* empty_dict() {
  static PyObject* const dict = PyDict_New();
  return dict;
}

PyObject* empty_tuple() {
  static PyObject* const tuple = PyTuple_New(0);
  return tuple;
}

// Like the other fields here, built at the first call and then reused for every unit.
const Field& source_field() {
  static const Field field("source", kDataFields, 0);
  return field;
}
const Field& status_field() {
  static const Field field("status", kDataFields, 2);
  return field;
}
const Field& targets_field() {
  static const Field field("targets", kDataFields, 3, empty_dict());
  return field;
}
const Field& comments_field() {
  static const Field field("comments", kDataFields, 4, empty_tuple());
  return field;
}
const Field& extensions_field() {
  static const Field field("extensions", kDataFields, 5, empty_dict());
  return field;
}
const Field& target_status_field() {
  static const Field field("status", kTargetFields, 1);
  return field;
}
const Field& context_field() {
  static const Field field("context", kCommentFields, 0);
  return field;
}

// A status member is a str whose text is its value.
constexpr std::string_view kUnknown = "unknown";

// The text of `value` (a str, or None for an empty cell), kept alive in `keep`.
std::string_view text_of(Ref value, std::vector<Ref>& keep) {
  // None gives an empty view and adds nothing to `keep`, as there is no text to hold.
  if (value.get() == Py_None) return {};
  const std::string_view text = pavix::py::utf8_view(value.get());
  // Moving the reference does not move the str it owns, so the view taken above stays valid.
  keep.push_back(std::move(value));
  return text;
}

// The contexts of the unit's comments that are not empty, joined by "; " into `joined`.
void join_comments(PyObject* unit, std::string& joined) {
  // The separator depends on `joined` being empty at the start, so the caller clears it first.
  // Contexts "a", "" and "b" give "a; b".
  Ref comments = comments_field().read(unit);
  Ref iterator(PyObject_GetIter(comments.get()));
  if (!iterator) pavix::py::throw_pending();
  while (Ref comment{PyIter_Next(iterator.get())}) {
    Ref context = context_field().read(comment.get());
    if (context.get() == Py_None) continue;
    const std::string_view text = pavix::py::utf8_view(context.get());
    if (text.empty()) continue;
    if (!joined.empty()) joined += "; ";
    joined += text;
  }
  // PyIter_Next returns null both at the end and on failure; only the pending exception tells them
  // apart.
  if (PyErr_Occurred()) pavix::py::throw_pending();
}

// The XLIFF state the unit keeps (xliff/states.hpp), kept alive in `keep`; none without.
std::optional<std::string_view> kept_state(PyObject* unit, std::vector<Ref>& keep) {
  Ref extensions = extensions_field().read(unit);
  if (!PyDict_Check(extensions.get())) return std::nullopt;
  // The lookup returns a borrowed reference, so a reference of its own goes into `keep` before the
  // view is handed out.
  PyObject* state = PyDict_GetItemString(extensions.get(), xliff::kKeptStateExtension.data());
  if (!state || !PyUnicode_Check(state)) return std::nullopt;
  const std::string_view text = pavix::py::utf8_view(state);
  keep.push_back(Ref::borrow(state));
  return text;
}

// The own status of a unit or target record: absent is "unknown".
std::string_view status_of(const std::optional<unit::NativeStatus>& status) {
  return status ? unit::status_name(*status) : kUnknown;
}

}  // namespace

RowProjection::RowProjection(nb::handle columns, bool status_from_targets,
                             nb::handle document_locale)
    : status_from_targets_(status_from_targets),
      document_locale_(Ref::borrow(document_locale.ptr())) {
  // The locale is also copied as text so that the record path can use it without touching a Python
  // object. It stays unset for None.
  if (!document_locale.is_none())
    document_locale_text_ = std::string(pavix::py::utf8_view(document_locale));
  for (nb::handle column : columns) {
    // PyTuple_GET_ITEM checks neither type nor size, so this check has to come first.
    pavix::py::expect_tuple_of_size(column, 2, "tuple[str, str]");
    const std::string_view part = pavix::py::utf8_view(PyTuple_GET_ITEM(column.ptr(), 0));
    PyObject* locale = PyTuple_GET_ITEM(column.ptr(), 1);
    // Both forms of the locale are stored: the object for `read_parts`, the text for
    // `record_parts`. The part starts as blank, so an empty part name needs no branch of its own.
    Column added{Part::blank, Ref::borrow(locale), std::string(pavix::py::utf8_view(locale))};
    if (part == "id") {
      added.part = Part::id;
    } else if (part == "source") {
      added.part = Part::source;
    } else if (part == "target") {
      added.part = Part::legacy_target;
      needs_legacy_target_ = true;
    } else if (part == "status") {
      added.part = Part::status;
      // Adds to what earlier columns asked for. A status column needs the targets only when the
      // status is taken from them.
      needs_targets_ = needs_targets_ || status_from_targets;
    } else if (part == "comment") {
      added.part = Part::comment;
      needs_comment_ = true;
    } else if (part == "locale") {
      added.part = Part::locale;
      needs_targets_ = true;
    } else if (!part.empty()) {
      pavix::throw_error(pavix::ErrorCode::unknown_tabular_column_part);
    }
    columns_.push_back(std::move(added));
  }
  // One slot per column, sized here once, so `cells` can assign by index.
  cells_.resize(columns_.size());
}

// The unit's own status, unless the document has no single target and one of the unit's
// targets (in their order) has a status other than "unknown": then the first such one. A
// target entry of None stands for the unit's own status. An XLIFF state the unit keeps for
// that status is written in its place, so the sheet reads back as that status and state.
std::string_view RowProjection::status_text(std::string_view unit_id, PyObject* unit,
                                            PyObject* targets, std::vector<Ref>& keep) const {
  const std::string_view own = text_of(status_field().read(unit), keep);
  std::string_view word = own;
  // `targets` is null when no column needed it. A status column with this flag set has always
  // asked for it, so testing the flag first keeps null away from PyDict_Check.
  if (status_from_targets_ && PyDict_Check(targets)) {
    Py_ssize_t position = 0;
    PyObject* key = nullptr;
    PyObject* entry = nullptr;
    while (PyDict_Next(targets, &position, &key, &entry)) {
      const std::string_view status =
          entry == Py_None ? own : text_of(target_status_field().read(entry), keep);
      // With an own status "a" and target statuses "unknown", "b" and "c", the word becomes "b".
      // If every target is "unknown", "a" stands.
      if (status != kUnknown) {
        word = status;
        break;
      }
    }
  }
  const std::optional<std::string_view> state = kept_state(unit, keep);
  bool translated = false;
  // Whether the unit has a translation is looked up only when a state is kept; otherwise
  // `translated` stays false.
  if (state) {
    PyObject* locale = document_locale_.get() == Py_None ? nullptr : document_locale_.get();
    const std::string_view text =
        text_of(pavix::py::selected_target(unit, locale, locale, unit_id).text, keep);
    translated = !text.empty();
  }
  return export_unit::sheet_status_cell(word, state, translated);
}

void RowProjection::read_parts(std::string_view unit_id, PyObject* unit, RowParts& parts,
                               std::vector<Ref>& keep) const {
  // `source` receives the object that the text views, so it must go into `keep` along with the
  // others.
  Ref source;
  parts.source = source_field().read_text(unit, source).value_or(std::string_view());
  keep.push_back(std::move(source));
  // The "target" column names no locale: the document's target locale, else the writers'
  // rule without one.
  if (needs_legacy_target_) {
    // None becomes a null pointer here, the form in which `selected_target` is told there is no
    // locale.
    PyObject* locale = document_locale_.get() == Py_None ? nullptr : document_locale_.get();
    parts.legacy_target =
        text_of(pavix::py::selected_target(unit, locale, locale, unit_id).text, keep);
  }
  Ref targets = needs_targets_ ? targets_field().read(unit) : Ref();
  parts.comment.clear();
  if (needs_comment_) join_comments(unit, parts.comment);
  parts.locale_texts.resize(columns_.size());
  bool status_read = false;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const Column& column = columns_[i];
    // Repeated status columns show the same cell, so it is worked out only at the first one.
    if (column.part == Part::status && !status_read) {
      parts.status = status_text(unit_id, unit, targets.get(), keep);
      status_read = true;
    } else if (column.part == Part::locale) {
      parts.locale_texts[i] = text_of(
          pavix::py::selected_target(unit, column.locale.get(), document_locale_.get(), unit_id)
              .text,
          keep);
    }
  }
}

void RowProjection::record_parts(std::string_view unit_id, const unit::UnitRecord& record,
                                 RowParts& parts) const {
  // Folds a null pointer and an absent text into the same empty view.
  const auto view = [](const std::optional<std::string>* text) {
    return text && *text ? std::string_view(**text) : std::string_view();
  };
  parts.source = record.source;
  if (needs_legacy_target_) {
    const std::optional<std::string_view> locale =
        document_locale_text_ ? std::optional<std::string_view>(*document_locale_text_)
                              : std::nullopt;
    parts.legacy_target = view(unit::selected_text(record, locale, locale, unit_id));
  }
  parts.comment.clear();
  if (needs_comment_) {
    for (const unit::CommentRecord& comment : record.comments) {
      // Same rule as `join_comments`: empty contexts are skipped and leave no stray separator.
      if (comment.context.empty()) continue;
      if (!parts.comment.empty()) parts.comment += "; ";
      parts.comment += comment.context;
    }
  }
  parts.locale_texts.resize(columns_.size());
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const Column& column = columns_[i];
    if (column.part == Part::status) {
      parts.status = record_status(unit_id, record);
    } else if (column.part == Part::locale) {
      parts.locale_texts[i] = view(unit::selected_text(
          record, column.locale_text,
          document_locale_text_ ? std::optional<std::string_view>(*document_locale_text_)
                                : std::nullopt,
          unit_id));
    }
  }
}

// As status_text, from a record.
std::string_view RowProjection::record_status(std::string_view unit_id,
                                              const unit::UnitRecord& record) const {
  std::string_view word = status_of(record.status);
  if (status_from_targets_) {
    for (const unit::TargetRecord& target : record.targets) {
      // An absent target status reads as "unknown", so it is passed over like an explicit one.
      const std::string_view status = status_of(target.status);
      if (status != kUnknown) {
        word = status;
        break;
      }
    }
  }
  const std::optional<std::string_view> state =
      export_unit::state_of(export_unit::kept_state_of(record.extensions));
  bool translated = false;
  if (state) {
    const std::optional<std::string_view> locale =
        document_locale_text_ ? std::optional<std::string_view>(*document_locale_text_)
                              : std::nullopt;
    const std::optional<std::string>* text = unit::selected_text(record, locale, locale, unit_id);
    // A missing entry, an absent text and an empty text all count as not translated.
    translated = text && *text && !(*text)->empty();
  }
  return export_unit::sheet_status_cell(word, state, translated);
}

// Every slot is overwritten on each call, blank ones included, so nothing from the previous unit
// remains in the reused row.
const std::vector<std::string_view>& RowProjection::cells(std::string_view unit_id,
                                                          const RowParts& parts) {
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    switch (columns_[i].part) {
      case Part::id:
        cells_[i] = unit_id;
        break;
      case Part::source:
        cells_[i] = parts.source;
        break;
      case Part::legacy_target:
        cells_[i] = parts.legacy_target;
        break;
      case Part::status:
        cells_[i] = parts.status;
        break;
      case Part::comment:
        // This views the string inside `parts`, not a copy, so `parts` must stay alive and
        // unchanged while the row is in use.
        cells_[i] = parts.comment;
        break;
      case Part::locale:
        cells_[i] = parts.locale_texts[i].value_or(parts.legacy_target);
        break;
      case Part::blank:
        cells_[i] = std::string_view();
        break;
    }
  }
  return cells_;
}

const std::vector<std::string_view>& RowProjection::project(std::string_view unit_id,
                                                            PyObject* unit) {
  // `read_parts` does not check the type itself, so it is done before any field is read.
  pavix::exporters::expect_model_instance(unit, pavix::py::ModelClass::data,
                                          "pavix.data.structure.Data");
  // Drops the references behind the previous row, whose views end here, so that `keep_` holds the
  // texts of one unit at a time.
  keep_.clear();
  read_parts(unit_id, unit, parts_, keep_);
  return cells(unit_id, parts_);
}

}  // namespace pavix::tabular::binding
