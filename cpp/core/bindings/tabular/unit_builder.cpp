#include "bindings/tabular/unit_builder.hpp"

#include "pavix/py/argument_checks.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/integers.hpp"
#include "pavix/py/keyword_call.hpp"
#include "pavix/py/module_attribute.hpp"
#include "pavix/py/record.hpp"
#include "pavix/py/text.hpp"
#include "pavix/text/interpreter_space.hpp"

namespace nb = nanobind;

namespace pavix::tabular::binding {
namespace {

const py::ModuleAttribute kData{"pavix.data.structure", "Data"};
const py::ModuleAttribute kTargetData{"pavix.data.structure", "TargetData"};
const py::ModuleAttribute kComment{"pavix.data.structure", "Comment"};
const py::ModuleAttribute kMeta{"pavix.data.structure", "Meta"};
const py::ModuleAttribute kStatus{"pavix.data.structure", "TranslationStatus"};

const record::NativeFields kDataFields{
    "Data", {"source", "target", "targets", "meta", "status", "comments", "extensions"}};
const record::NativeFields kTargetDataFields{"TargetData", {"text", "status"}};
const record::NativeFields kMetaFields{"Meta", {}};

constexpr std::array<const char*, 7> kStatusValues = {
    "new", "draft", "translated", "reviewed", "approved", "rejected", "unknown"};
constexpr std::size_t kUnknown = 6;

long long column_of(nb::handle value) {
  return nb::cast<long long>(value);  // a non-integer raises TypeError
}

std::vector<std::pair<nb::object, long long>> column_map(nb::handle mapping) {
  std::vector<std::pair<nb::object, long long>> out;
  nb::dict dict = nb::borrow<nb::dict>(mapping);
  for (auto [key, value] : dict) {
    py::expect_str(key);
    out.emplace_back(nb::borrow(key), column_of(value));
  }
  return out;
}

const std::string kEmpty;

const std::string& cell(const Row& row, long long index) {
  return index >= 0 && static_cast<std::size_t>(index) < row.size()
             ? row[static_cast<std::size_t>(index)]
             : kEmpty;
}

nb::str text(const std::string& utf8) {
  return py::to_str(utf8);
}

}  // namespace

UnitBuilder::UnitBuilder(nb::handle layout, nb::handle format_label, nb::handle target_locale) {
  id_ = column_of(layout.attr("id_column"));
  status_ = column_of(layout.attr("status_column"));
  comment_ = column_of(layout.attr("comment_column"));
  source_ = column_of(layout.attr("source_column"));
  targets_ = column_map(layout.attr("target_columns"));
  extras_ = column_map(layout.attr("extra_columns"));
  label_ = py::utf8_copy(format_label);
  if (!target_locale.is_none()) {
    const std::string_view wanted = py::utf8_view(target_locale);
    long long column = -1;
    for (const auto& [locale, index] : targets_)
      if (py::utf8_view(locale) == wanted) column = index;
    single_target_column_ = column;
  }
  data_class_ = py::current_value(kData);
  target_data_class_ = py::current_value(kTargetData);
  comment_class_ = py::current_value(kComment);
  meta_class_ = py::current_value(kMeta);
  nb::object status = py::current_value(kStatus);
  for (std::size_t i = 0; i < kStatusValues.size(); ++i)
    statuses_[i] = status(nb::str(kStatusValues[i]));
}

nb::object UnitBuilder::status_of(std::string_view value) const {
  std::string key(text::strip_interpreter_space(value));
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (std::size_t i = 0; i < kStatusValues.size(); ++i)
    if (key == kStatusValues[i]) return statuses_[i];
  return statuses_[kUnknown];
}

nb::object UnitBuilder::build(const Row& row, std::uint64_t index) const {
  return build_with(row, index, single_target_column_.value_or(-1),
                    single_target_column_.has_value());
}

nb::dict UnitBuilder::build_per_locale(const Row& row, std::uint64_t index) const {
  nb::dict out;
  for (const auto& [locale, column] : targets_) out[locale] = build_with(row, index, column, true);
  return out;
}

nb::object UnitBuilder::build_with(const Row& row, std::uint64_t index, long long single_column,
                                   bool single) const {
  const std::string& id_cell = cell(row, id_);
  nb::str unit_id = id_cell.empty() ? text(label_ + ":" + std::to_string(index)) : text(id_cell);
  const nb::object& status = status_of(cell(row, status_));
  nb::object target = nb::none();
  nb::dict targets;
  if (single) {
    const std::string& value = cell(row, single_column);
    if (!value.empty()) target = text(value);
  } else {
    const bool native = kTargetDataFields.fits(target_data_class_.ptr());
    for (const auto& [locale, column] : targets_) {
      const std::string& value = cell(row, column);
      if (PyUnicode_GET_LENGTH(locale.ptr()) == 0) {
        // A target column whose locale nobody named ("target" without a target locale) is
        // the unit's single target, not dropped.
        if (!value.empty()) target = text(value);
        continue;
      }
      nb::object value_text = value.empty() ? nb::none() : nb::object(text(value));
      if (native) {
        PyObject* values[] = {value_text.release().ptr(), Py_NewRef(status.ptr())};
        targets[locale] =
            py::checked(kTargetDataFields.build(target_data_class_.ptr(), values, 0b11));
      } else {
        targets[locale] =
            target_data_class_(nb::arg("text") = value_text, nb::arg("status") = status);
      }
    }
  }
  nb::list comments;
  const std::string_view comment = text::strip_interpreter_space(cell(row, comment_));
  if (!comment.empty()) comments.append(comment_class_(nb::arg("context") = py::to_str(comment)));
  nb::dict extensions;
  for (const auto& [key, column] : extras_) {
    const std::string& value = cell(row, column);
    if (!value.empty()) extensions[key] = text(value);
  }
  nb::str source = text(cell(row, source_));
  nb::object data;
  if (kDataFields.fits(data_class_.ptr())) {
    std::uint32_t given = 0b1110011;  // source, target, status, comments, extensions
    PyObject* values[] = {source.release().ptr(),
                          target.release().ptr(),
                          nullptr,
                          nullptr,
                          Py_NewRef(status.ptr()),
                          comments.release().ptr(),
                          extensions.release().ptr()};
    if (PyDict_GET_SIZE(targets.ptr()) != 0) {
      values[2] = targets.release().ptr();
      given |= 0b100;
    }
    if (!kMetaFields.fits(meta_class_.ptr())) {
      PyObject* meta = PyObject_CallNoArgs(meta_class_.ptr());
      if (!meta) {
        for (PyObject* value : values) Py_XDECREF(value);
        throw nb::python_error();
      }
      values[3] = meta;
      given |= 0b1000;
    }
    data = py::checked(kDataFields.build(data_class_.ptr(), values, given));
  } else {
    data = data_class_(nb::arg("source") = source, nb::arg("target") = target,
                       nb::arg("targets") = targets, nb::arg("status") = status,
                       nb::arg("comments") = comments, nb::arg("extensions") = extensions);
  }
  return nb::make_tuple(unit_id, data);
}

}  // namespace pavix::tabular::binding
