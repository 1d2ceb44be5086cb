// pavixcore.office, the built-in rewriter: the translation spool loaded from a document's
// units, the package rewrite (run with the interpreter lock released, taking it back only to
// test the cancellation event) and the check of a written package.
#include <nanobind/nanobind.h>

#include <optional>
#include <string>
#include <vector>

#include "bindings/office/office_options_of.hpp"
#include "bindings/office/translation_codes.hpp"
#include "office/package_rewrite.hpp"
#include "office/translation_spool.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/borrow_guard.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/data_model_classes.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/module_attribute.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/selected_target.hpp"
#include "pavix/py/signals.hpp"
#include "pavix/py/text.hpp"
#include "pavix/py/unencodable_unit.hpp"

namespace nb = nanobind;

namespace pavix::office::binding {
namespace {

const py::ModuleAttribute& kData = py::model_class(py::ModelClass::data);
const py::ModuleAttribute kOfficeWarning{"pavix.office.models", "OfficeWarning"};
const py::ModuleAttribute kRaiseIfCancelled{"pavix._output.atomic", "raise_if_cancelled"};

// The unit's translation for `locale` (text None when it has none): the writers' one rule,
// with the part list and tag map of the target chosen (None when it has no inline tags).
struct ChosenTranslation {
  nb::object text;
  nb::object parts;
  nb::object tag_map;
};

ChosenTranslation chosen_translation(nb::handle data, nb::handle locale, std::string_view unit_id) {
  py::SelectedTarget selected = py::selected_target(data.ptr(), locale.ptr(), unit_id);
  ChosenTranslation out{nb::steal(selected.text.release()), nb::none(), nb::none()};
  if (out.text.is_none()) return out;
  if (selected.entry) {
    const nb::object tags = nb::handle(selected.entry.get()).attr("tags");
    if (!tags.is_none()) {
      out.parts = tags.attr("parts");
      out.tag_map = tags.attr("tag_map");
    }
  } else {
    const nb::object tags = data.attr("tags");
    if (!tags.is_none()) {
      out.parts = tags.attr("target_parts");
      out.tag_map = tags.attr("target_tag_map");
    }
  }
  return out;
}

// The poll of the spool's loading (with the interpreter lock) and of the rewrite (without it):
// once a batch (py::BatchTurns) it takes a turn for the threads waiting for the lock and for
// the handlers of arrived signals (Ctrl-C), and at each call it tests the cancellation event.
CancellationPoll poll_of(nb::handle cancellation) {
  const nb::object event = nb::borrow(cancellation);
  return [event, turns = py::BatchTurns()]() mutable {
    const bool turn = turns.due();
    if (event.is_none() && !turn) return;
    nb::gil_scoped_acquire held;
    if (turn) py::between_batches();
    if (!event.is_none()) py::current_value(kRaiseIfCancelled)(event);
  };
}

TranslationLimits limits_of(nb::handle options) {
  TranslationLimits limits;
  limits.max_text_unit_chars = integer_field(options, "max_text_unit_chars");
  limits.max_translation_units = integer_field(options, "max_translation_units");
  limits.max_translation_bytes = integer_field(options, "max_translation_bytes");
  return limits;
}

void close_iterator(nb::handle iterator) {
  if (PyObject_HasAttrString(iterator.ptr(), "close")) iterator.attr("close")();
}

// The spool of one export. Loading reads the translations once, in order, and closes their
// iterator whether it succeeds or fails; a failed load leaves nothing on disk. The rewrite
// reads it without the interpreter lock: it borrows the spool for its whole run, and every
// method and close() borrow it too, so another thread's close() meanwhile is refused
// ("Already borrowed") instead of closing the store under the rewrite.
class Spool {
 public:
  Spool(nb::handle translations, nb::handle target_locale, nb::handle options,
        nb::handle cancellation) {
    const nb::object iterator = py::checked(PyObject_GetIter(translations.ptr()));
    try {
      spool_.emplace(limits_of(options));
      load(iterator, target_locale, poll_of(cancellation));
    } catch (...) {
      discard();
      try {
        close_iterator(iterator);
      } catch (...) {
      }
      throw;
    }
    close_iterator(iterator);
  }

  nb::object lookup(nb::handle unit_id) {
    const py::BorrowFlag::Exclusive busy(borrow_);
    const auto translation = engine().lookup(py::utf8_view(unit_id));
    return translation ? nb::object(py::to_str_keeping_surrogates(translation->text)) : nb::none();
  }

  nb::object consume(nb::handle unit_id) {
    const py::BorrowFlag::Exclusive busy(borrow_);
    const auto translation = engine().consume(py::utf8_view(unit_id));
    return translation ? nb::object(py::to_str_keeping_surrogates(translation->text)) : nb::none();
  }

  std::int64_t extra_count() {
    const py::BorrowFlag::Exclusive busy(borrow_);
    return engine().extra_count();
  }

  nb::object first_extra() {
    const py::BorrowFlag::Exclusive busy(borrow_);
    const auto unit_id = engine().first_extra();
    return unit_id ? nb::object(py::to_str_keeping_surrogates(*unit_id)) : nb::none();
  }

  void close() {
    const py::BorrowFlag::Exclusive busy(borrow_);
    discard();
  }

  py::BorrowFlag& borrow() { return borrow_; }

  TranslationSpool& engine() {
    if (!spool_ || !spool_->is_open())
      pavix::throw_error(pavix::ErrorCode::translation_spool_closed);
    return *spool_;
  }

 private:
  void load(nb::handle iterator, nb::handle target_locale, const CancellationPoll& poll) {
    const nb::object data_class = py::current_value(kData);
    while (true) {
      const nb::object item = nb::steal(PyIter_Next(iterator.ptr()));
      if (!item.is_valid()) {
        if (PyErr_Occurred()) pavix::py::throw_pending();
        break;
      }
      poll();
      if (!PyTuple_Check(item.ptr()) || PyTuple_GET_SIZE(item.ptr()) != 2 ||
          !PyUnicode_Check(PyTuple_GET_ITEM(item.ptr(), 0)))
        pavix::throw_error(pavix::ErrorCode::office_translation_pairs);
      nb::handle unit_id = PyTuple_GET_ITEM(item.ptr(), 0);
      nb::handle data = PyTuple_GET_ITEM(item.ptr(), 1);
      const int is_data = PyObject_IsInstance(data.ptr(), data_class.ptr());
      if (is_data < 0) pavix::py::throw_pending();
      if (is_data == 0) pavix::throw_error(pavix::ErrorCode::office_translation_pairs);
      // A text UTF-8 cannot encode (a lone surrogate) is refused by its unit here, before
      // anything is written, as every writer refuses it.
      const std::string_view id =
          py::naming_unencodable_unit(unit_id.ptr(), [&] { return py::utf8_view(unit_id); });
      const ChosenTranslation chosen = chosen_translation(data, target_locale, id);
      if (chosen.text.is_none()) continue;
      if (!PyUnicode_Check(chosen.text.ptr()))
        pavix::throw_error(pavix::ErrorCode::translation_not_str);
      const std::string_view text =
          py::naming_unencodable_unit(unit_id.ptr(), [&] { return py::utf8_view(chosen.text); });
      const nb::object tags = data.attr("tags");
      const nb::object source_map = tags.is_none() ? nb::none() : tags.attr("source_tag_map");
      spool_->store(id, text, code_places(chosen.parts, chosen.tag_map, source_map, text));
    }
    poll();
  }

  void discard() {
    if (spool_) spool_->close();
  }

  py::BorrowFlag borrow_;
  std::optional<TranslationSpool> spool_;
};

MissingTranslationPolicy missing_policy(nb::handle options) {
  const std::string value = py::utf8_copy(nb::str(options.attr("missing_translation_policy")));
  if (value == "error") return MissingTranslationPolicy::kError;
  if (value == "warn") return MissingTranslationPolicy::kWarn;
  return MissingTranslationPolicy::kPreserve;
}

nb::object optional_text(const std::optional<std::string>& text) {
  return text ? nb::object(py::to_str(*text)) : nb::none();
}

nb::tuple rewrite_package_call(nb::handle source_path, nb::handle output_path,
                               nb::handle file_format, Spool& spool, nb::handle options,
                               nb::handle cancellation, nb::handle source_name) {
  RewriteOptions rewrite;
  if (!source_name.is_none()) rewrite.source_name = py::utf8_copy(source_name);
  rewrite.limits = options_of(options);
  rewrite.missing = missing_policy(options);
  rewrite.extra_is_error =
      py::utf8_copy(nb::str(options.attr("extra_translation_policy"))) == "error";
  const std::string source = py::utf8_copy(source_path);
  const std::string output = py::utf8_copy(output_path);
  const std::string format = py::utf8_copy(file_format);
  const py::BorrowFlag::Exclusive busy(spool.borrow());
  TranslationSpool& translations = spool.engine();
  const CancellationPoll poll = poll_of(cancellation);
  const PackageRewriteResult result = py::run_released(
      [&] { return rewrite_package(source, output, format, translations, rewrite, poll); });
  const nb::object warning_class = py::current_value(kOfficeWarning);
  nb::list warnings;
  for (const RewriteWarning& warning : result.warnings)
    warnings.append(warning_class(nb::arg("code") = py::to_str(warning.code),
                                  nb::arg("message") = py::to_str(warning.message),
                                  nb::arg("unit_id") = optional_text(warning.unit_id),
                                  nb::arg("part") = optional_text(warning.part)));
  return nb::make_tuple(warnings, result.units_consumed);
}

void validate_call(nb::handle path, nb::handle file_format, nb::handle options,
                   nb::handle cancellation) {
  const std::string file = py::utf8_copy(path);
  const std::string format = py::utf8_copy(file_format);
  const OfficeOptions limits = options_of(options);
  const CancellationPoll poll = poll_of(cancellation);
  py::run_released([&] { validate_written_package(file, format, limits, poll); });
}

}  // namespace
}  // namespace pavix::office::binding

PAVIX_BINDINGS(office_rewrite) {
  using namespace pavix::office::binding;
  nb::module_ sub = nb::borrow<nb::module_>(m.attr("office"));
  nb::class_<Spool>(sub, "TranslationSpool")
      .def(nb::init<nb::handle, nb::handle, nb::handle, nb::handle>(), nb::arg("translations"),
           nb::arg("target_locale").none(), nb::arg("options"), nb::arg("cancellation").none())
      .def("lookup", &Spool::lookup, nb::arg("unit_id"))
      .def("consume", &Spool::consume, nb::arg("unit_id"))
      .def("extra_count", &Spool::extra_count)
      .def("first_extra", &Spool::first_extra)
      .def("close", &Spool::close);
  sub.def("rewrite_package", &rewrite_package_call, nb::arg("source_path"), nb::arg("output_path"),
          nb::arg("file_format"), nb::arg("translations"), nb::arg("options"),
          nb::arg("cancellation").none(), nb::arg("source_name").none() = nb::none());
  sub.def("validate_written_package", &validate_call, nb::arg("path"), nb::arg("file_format"),
          nb::arg("options"), nb::arg("cancellation").none());
}
