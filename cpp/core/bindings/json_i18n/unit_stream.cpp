#include "bindings/json_i18n/unit_stream.hpp"

#include <cstdint>
#include <exception>

#include "pavix/py/text.hpp"
#include "record_binding/record_building.hpp"

namespace nb = nanobind;

namespace pavix::json_i18n::binding {

UnitStream::UnitStream(nb::object index, nb::object filepath, nb::object root,
                       nb::list target_files, nb::object target_locale)
    : index_object_(std::move(index)), index_(&nb::cast<IndexObject&>(index_object_)) {
  py::TextReader texts;
  for (nb::handle locale : target_files) target_files_.emplace_back(texts.text(locale));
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

bool UnitStream::next_record(LeafUnit& out) {
  if (closed_) return false;
  try {
    if (!leaves_->advance()) {
      close();
      return false;
    }
    make_record(out);
    return true;
  } catch (...) {
    try {
      close();
    } catch (nb::python_error&) {
    }
    throw;
  }
}

nb::object UnitStream::next() {
  if (!next_record(unit_)) return nb::object();
  nativeformat::DataModelClasses classes = nativeformat::load_data_classes();
  classes.keep_surrogates();
  const nativeformat::IdentifiedData built =
      nativeformat::build_identified_data(classes, unit_.id, unit_.record);
  return nb::make_tuple(nb::borrow(built.id.get()), nb::borrow(built.data.get()));
}

void UnitStream::make_record(LeafUnit& out) {
  out.id = leaves_->key();
  found_.clear();
  if (!target_files_.empty()) {
    TargetIndex& target = index_->index();
    translated(nullptr, nullptr, [&] { target.targets_for(out.id, found_); });
  }
  auto found_text = [&](const std::string& locale) -> const std::string* {
    for (const auto& [found_locale, text] : found_)
      if (found_locale == locale) return &text;
    return nullptr;
  };
  unit::UnitRecord& record = out.record;
  record = unit::UnitRecord{};
  for (const std::string& locale : target_files_) {
    const std::string* text = found_text(locale);
    if (target_locale_) {
      if (locale == *target_locale_) {
        if (text)
          record.target = *text;
        else
          record.target.reset();
      }
    } else if (!locale.empty()) {
      unit::TargetRecord& target = record.targets.emplace_back();
      target.locale = locale;
      if (text) target.text = *text;
      target.status =
          text && !text->empty() ? unit::NativeStatus::Translated : unit::NativeStatus::New;
    }
  }
  const bool has_target = record.target && !record.target->empty();
  record.status = has_target ? unit::NativeStatus::Translated : unit::NativeStatus::New;
  record.extensions.emplace_back("input_format", "json_i18n");
  record.extensions.emplace_back("json_path", json_path_text(leaves_->path()));
  record.source = std::move(leaves_->text());
}

}  // namespace pavix::json_i18n::binding
