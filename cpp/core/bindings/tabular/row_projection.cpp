#include "bindings/tabular/row_projection.hpp"

#include "bindings/exporters/projected_unit.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/data_model_classes.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/record.hpp"
#include "pavix/py/record_field.hpp"
#include "pavix/py/text.hpp"

namespace nb = nanobind;

namespace pavix::tabular::binding {
namespace {

using pavix::py::Ref;
using Field = pavix::py::RecordField;

const pavix::record::NativeFields kDataFields{
    "Data", {"source", "target", "status", "targets", "comments"}};
const pavix::record::NativeFields kTargetFields{"TargetData", {"text", "status"}};
const pavix::record::NativeFields kCommentFields{"Comment", {"context"}};

PyObject* empty_dict() {
  static PyObject* const dict = PyDict_New();
  return dict;
}

PyObject* empty_tuple() {
  static PyObject* const tuple = PyTuple_New(0);
  return tuple;
}

const Field& source_field() {
  static const Field field("source", kDataFields, 0);
  return field;
}
const Field& target_field() {
  static const Field field("target", kDataFields, 1);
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
const Field& target_text_field() {
  static const Field field("text", kTargetFields, 0);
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

}  // namespace

RowProjection::RowProjection(nb::handle columns, bool status_from_targets)
    : status_from_targets_(status_from_targets) {
  for (nb::handle column : columns) {
    pavix::py::expect_tuple_of_size(column, 2, "tuple[str, str]");
    const std::string_view part = pavix::py::utf8_view(PyTuple_GET_ITEM(column.ptr(), 0));
    PyObject* locale = PyTuple_GET_ITEM(column.ptr(), 1);
    pavix::py::utf8_view(locale);
    Column added{Part::blank, Ref::borrow(locale)};
    if (part == "id") {
      added.part = Part::id;
    } else if (part == "source") {
      added.part = Part::source;
    } else if (part == "target") {
      added.part = Part::legacy_target;
    } else if (part == "status") {
      added.part = Part::status;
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
  cells_.resize(columns_.size());
}

std::string_view RowProjection::text_of(Ref value) {
  if (value.get() == Py_None) return {};
  const std::string_view text = pavix::py::utf8_view(value.get());
  keep_.push_back(std::move(value));
  return text;
}

// The unit's own status, unless the document has no single target and one of the unit's
// targets (in their order) has a status other than "unknown": then the first such one. A
// target entry of None stands for the unit's own status.
std::string_view RowProjection::status_text(PyObject* unit, PyObject* targets) {
  const std::string_view own = text_of(status_field().read(unit));
  if (status_from_targets_ && PyDict_Check(targets)) {
    Py_ssize_t position = 0;
    PyObject* key = nullptr;
    PyObject* entry = nullptr;
    while (PyDict_Next(targets, &position, &key, &entry)) {
      const std::string_view status =
          entry == Py_None ? own : text_of(target_status_field().read(entry));
      if (status != kUnknown) return status;
    }
  }
  return own == kUnknown ? std::string_view() : own;
}

// The contexts of the unit's comments that are not empty, joined by "; ".
std::string_view RowProjection::comment_text(PyObject* unit) {
  comment_.clear();
  Ref comments = comments_field().read(unit);
  Ref iterator(PyObject_GetIter(comments.get()));
  if (!iterator) pavix::py::throw_pending();
  bool first = true;
  while (Ref comment{PyIter_Next(iterator.get())}) {
    Ref context = context_field().read(comment.get());
    if (context.get() == Py_None) continue;
    const std::string_view text = pavix::py::utf8_view(context.get());
    if (text.empty()) continue;
    if (!first) comment_ += "; ";
    comment_ += text;
    first = false;
  }
  if (PyErr_Occurred()) pavix::py::throw_pending();
  return comment_;
}

// The text of the unit's target entry for `locale`; the legacy target without an entry.
std::string_view RowProjection::locale_text(PyObject* targets, PyObject* locale,
                                            std::string_view legacy) {
  Ref entry;
  if (PyDict_Check(targets)) {
    PyObject* found = PyDict_GetItemWithError(targets, locale);
    if (!found && PyErr_Occurred()) pavix::py::throw_pending();
    if (found) entry = Ref::borrow(found);
  } else {
    entry = Ref(PyObject_CallMethod(targets, "get", "O", locale));
    if (!entry) pavix::py::throw_pending();
  }
  if (!entry || entry.get() == Py_None) return legacy;
  return text_of(target_text_field().read(entry.get()));
}

const std::vector<std::string_view>& RowProjection::project(std::string_view unit_id,
                                                            PyObject* unit) {
  pavix::exporters::expect_model_instance(unit, pavix::py::ModelClass::data,
                                          "pavix.data.structure.Data");
  keep_.clear();
  const std::string_view source = text_of(source_field().read(unit));
  const std::string_view legacy = text_of(target_field().read(unit));
  Ref targets = needs_targets_ ? targets_field().read(unit) : Ref();
  std::string_view status;
  bool status_read = false;
  const std::string_view comment = needs_comment_ ? comment_text(unit) : std::string_view();
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const Column& column = columns_[i];
    switch (column.part) {
      case Part::id:
        cells_[i] = unit_id;
        break;
      case Part::source:
        cells_[i] = source;
        break;
      case Part::legacy_target:
        cells_[i] = legacy;
        break;
      case Part::status:
        if (!status_read) status = status_text(unit, targets.get());
        status_read = true;
        cells_[i] = status;
        break;
      case Part::comment:
        cells_[i] = comment;
        break;
      case Part::locale:
        cells_[i] = locale_text(targets.get(), column.locale.get(), legacy);
        break;
      case Part::blank:
        cells_[i] = std::string_view();
        break;
    }
  }
  return cells_;
}

}  // namespace pavix::tabular::binding
