#include "bindings/json_i18n/unit_stream.hpp"

#include <cstdint>
#include <exception>

#include "pavix/py/checked.hpp"
#include "pavix/py/data_model_classes.hpp"
#include "pavix/py/keyword_call.hpp"
#include "pavix/py/module_attribute.hpp"
#include "pavix/py/record.hpp"
#include "pavix/py/text.hpp"

namespace nb = nanobind;

namespace pavix::json_i18n::binding {
namespace {

const ::pavix::py::ModuleAttribute& kData = ::pavix::py::model_class(::pavix::py::ModelClass::data);
const ::pavix::py::ModuleAttribute& kTargetData =
    ::pavix::py::model_class(::pavix::py::ModelClass::target_data);
const ::pavix::py::ModuleAttribute& kMeta = ::pavix::py::model_class(::pavix::py::ModelClass::meta);
const ::pavix::py::ModuleAttribute& kStatus =
    ::pavix::py::model_class(::pavix::py::ModelClass::translation_status);

// Data and TargetData filled without a call when the module holds the package's classes
// (every value below is made here, of its field's type; see record::NativeFields).
const record::NativeFields kDataFields{
    "Data", {"source", "target", "targets", "meta", "status", "extensions"}};
const record::NativeFields kTargetDataFields{"TargetData", {"text", "status"}};
// The class the fields' own default makes: leaving `meta` to it gives the same fresh Meta.
const record::NativeFields kMetaFields{"Meta", {}};

nb::object interned(const char* text) {
  PyObject* value = PyUnicode_InternFromString(text);
  if (!value) throw nb::python_error();
  return nb::steal(value);
}

}  // namespace

UnitStream::UnitStream(nb::object index, nb::object filepath, nb::object root,
                       nb::list target_files, nb::object target_locale)
    : index_object_(std::move(index)), index_(&nb::cast<IndexObject&>(index_object_)) {
  py::TextReader texts;
  for (nb::handle locale : target_files) {
    target_files_.emplace_back(texts.text(locale));
    target_file_names_.push_back(nb::borrow(locale));
  }
  if (!target_locale.is_none()) target_locale_ = std::string(texts.text(target_locale));
  if (root.is_none()) {
    leaves_ = LeafIterator::whole_file(std::move(filepath));
  } else {
    nb::dict selections;
    selections[nb::make_tuple(root.attr("member_name"), root.attr("occurrence"))] =
        root.attr("locale");
    leaves_ = LeafIterator::selected_roots(std::move(filepath), selections);
  }
  leaves_->key_with(index_object_, index_, std::string(kSourceScope));
  data_class_ = py::current_value(kData);
  target_data_class_ = py::current_value(kTargetData);
  meta_class_ = py::current_value(kMeta);
  nb::object status = py::current_value(kStatus);
  translated_ = status.attr("TRANSLATED");
  new_ = status.attr("NEW");
  input_format_key_ = interned("input_format");
  json_path_key_ = interned("json_path");
  json_i18n_value_ = interned("json_i18n");
}

UnitStream::~UnitStream() {
  try {
    close();
  } catch (nb::python_error&) {
  }
}

void UnitStream::close() {
  if (closed_) return;
  closed_ = true;
  // The file first, then the index; an error of either comes after both are released.
  std::exception_ptr failure;
  try {
    leaves_->close();
  } catch (nb::python_error&) {
    failure = std::current_exception();
  }
  try {
    index_->close();
  } catch (nb::python_error&) {
    if (!failure) failure = std::current_exception();
  }
  if (failure) std::rethrow_exception(failure);
}

nb::object UnitStream::next() {
  if (closed_) return nb::object();
  try {
    if (!leaves_->advance()) {
      close();
      return nb::object();
    }
    nb::object data = make_data(leaves_->key());
    return nb::make_tuple(py::to_str_keeping_surrogates(leaves_->key()), data);
  } catch (...) {
    try {
      close();
    } catch (nb::python_error&) {
    }
    throw;
  }
}

nb::object UnitStream::make_data(const std::string& key) {
  found_.clear();
  if (!target_files_.empty()) {
    TargetIndex& target = index_->index();
    translated(nullptr, nullptr, [&] { target.targets_for(key, found_); });
  }
  auto found_text = [&](const std::string& locale) -> const std::string* {
    for (const auto& [found_locale, text] : found_)
      if (found_locale == locale) return &text;
    return nullptr;
  };
  const bool fill_target_data = kTargetDataFields.fits(target_data_class_.ptr());
  nb::object target = nb::none();
  nb::dict targets;
  for (size_t i = 0; i < target_files_.size(); ++i) {
    const std::string& locale = target_files_[i];
    const std::string* text = found_text(locale);
    if (target_locale_) {
      if (locale == *target_locale_)
        target = text ? nb::object(py::to_str_keeping_surrogates(*text)) : nb::none();
    } else if (!locale.empty()) {
      nb::object text_value = text ? nb::object(py::to_str_keeping_surrogates(*text)) : nb::none();
      const nb::object& status = text && !text->empty() ? translated_ : new_;
      if (fill_target_data) {
        PyObject* values[] = {text_value.release().ptr(), Py_NewRef(status.ptr())};
        targets[target_file_names_[i]] =
            py::checked(kTargetDataFields.build(target_data_class_.ptr(), values, 0b11));
        continue;
      }
      static const py::KeywordNames kTargetNames{"text", "status"};
      targets[target_file_names_[i]] = py::checked(py::call_by_keywords(
          target_data_class_.ptr(), kTargetNames, {text_value.ptr(), status.ptr()}));
    }
  }
  bool has_target = !target.is_none() && PyUnicode_GET_LENGTH(target.ptr()) > 0;
  nb::dict extensions;
  extensions[input_format_key_] = json_i18n_value_;
  extensions[json_path_key_] = py::to_str_keeping_surrogates(json_path_text(leaves_->path()));
  nb::str source = py::to_str_keeping_surrogates(leaves_->text());
  const nb::object& status = has_target ? translated_ : new_;
  if (kDataFields.fits(data_class_.ptr())) {
    // An empty `targets` and a Meta of the package's own class are what the fields' lazy
    // defaults make on first read, so a leaf without targets pays for neither.
    std::uint32_t given = 0b110011;  // source, target, status, extensions
    PyObject* values[] = {source.release().ptr(),  target.release().ptr(),    nullptr, nullptr,
                          Py_NewRef(status.ptr()), extensions.release().ptr()};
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
    return py::checked(kDataFields.build(data_class_.ptr(), values, given));
  }
  nb::object meta = meta_class_();
  static const py::KeywordNames kDataNames{"source", "target", "targets",
                                           "meta",   "status", "extensions"};
  return py::checked(py::call_by_keywords(
      data_class_.ptr(), kDataNames,
      {source.ptr(), target.ptr(), targets.ptr(), meta.ptr(), status.ptr(), extensions.ptr()}));
}

}  // namespace pavix::json_i18n::binding
