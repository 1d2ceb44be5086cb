// write_tmx_document and write_xliff_documents: the bodies of the package's TMX and XLIFF
// exports. Units come from iterators of (unit id, Data) pairs and are written one at a time;
// the file replaces its target only when every unit was written. A set cancellation event
// stops the run between units, after the last one or before the commit, and the call
// returns None with the target untouched; otherwise it returns the number of units written.
// Ctrl-C raises KeyboardInterrupt before the next unit is taken, the target untouched too.
#include <nanobind/nanobind.h>
#include <nanobind/stl/optional.h>

#include <optional>
#include <string>

#include "export_failure.hpp"
#include "file_output/buffered_file.hpp"
#include "file_output/output_failure.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/named_attribute.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/signals.hpp"
#include "pavix/py/text.hpp"
#include "pavix/py/unencodable_unit.hpp"
#include "pavix/text/display_quoted.hpp"
#include "pavix/text/quoted_form.hpp"
#include "pavix/text/same_locale.hpp"
#include "placeholder/export_record.hpp"
#include "placeholder/unit_operations.hpp"
#include "record_binding/record_extraction.hpp"
#include "unit/settled_translations.hpp"
#include "xml_output/tmx_document.hpp"
#include "xml_output/xliff_document.hpp"

namespace nb = nanobind;

namespace {

namespace nf = pavix::nativeformat;
namespace xo = pavix::xml_output;
using pavix::py::Ref;

using pavix::py::attribute;

std::string text_attribute(PyObject* object, const char* name) {
  return std::string(pavix::py::utf8_view(attribute(object, name).get(), "str"));
}

bool cancelled(nb::handle cancellation) {
  if (cancellation.is_none()) return false;
  nb::object flag = cancellation.attr("is_set")();
  if (!PyBool_Check(flag.ptr())) {
    pavix::throw_error(pavix::ErrorCode::object_expected, "bool", Py_TYPE(flag.ptr())->tp_name);
  }
  return flag.ptr() == Py_True;
}

// The document's source locale; an empty one names no language, and the file says "und"
// (undetermined), as the catalogue converter does, rather than an empty language tag.
std::string written_source_locale(PyObject* document) {
  std::string locale = text_attribute(document, "source_locale");
  return locale.empty() ? std::string("und") : locale;
}

// A text holding a lone surrogate cannot be encoded; it is refused as XML-illegal, naming
// the unit, like any other character XML 1.0 does not allow.
// `projection`: none writes the unit as it is; true resolves and false literalises the
// placeholders of a unit that has inline codes, as the export projection does.
pavix::unit::UnitRecord unit_record(PyObject* data, const std::string& unit_id,
                                    std::string_view format, std::optional<bool> projection) {
  try {
    pavix::unit::UnitRecord record = nf::extract_unit_record(data, unit_id);
    if (!projection || !pavix::placeholder::has_inline_codes(record)) return record;
    pavix::placeholder::prepare_export_record_in_place(record, *projection, unit_id);
    return record;
  } catch (nb::python_error& error) {
    if (!error.matches(PyExc_UnicodeEncodeError)) throw;
    pavix::throw_error(pavix::ErrorCode::unit_lone_surrogate, format,
                       pavix::text::quoted_form(unit_id));
  }
}

// The next (unit id, Data) pair of `items`, or false at the end. A native stream hands its
// units out without running interpreter code, so Ctrl-C is looked for here, before each unit.
bool next_pair(PyObject* items, Ref& item, std::string& unit_id) {
  pavix::py::handle_signals();
  item = Ref(PyIter_Next(items));
  if (!item) {
    if (PyErr_Occurred()) pavix::py::throw_pending();
    return false;
  }
  if (!PyTuple_Check(item.get()) || PyTuple_GET_SIZE(item.get()) != 2) {
    pavix::throw_error(pavix::ErrorCode::object_expected, "tuple[str, pavix.data.structure.Data]",
                       Py_TYPE(item.get())->tp_name);
  }
  PyObject* key = PyTuple_GET_ITEM(item.get(), 0);
  unit_id = pavix::py::naming_unencodable_unit(
      key, [&] { return std::string(pavix::py::utf8_view(key, "str")); });
  return true;
}

std::optional<std::string> optional_text_attribute(PyObject* object, const char* name) {
  Ref value = attribute(object, name);
  if (value.get() == Py_None) return std::nullopt;
  return std::string(pavix::py::utf8_view(value.get(), "str or None"));
}

// The locale a unit's legacy target is written under: the document's target locale, else the
// one locale it lists; none when it names neither.
std::optional<std::string> legacy_tmx_locale(PyObject* document,
                                             const std::optional<std::string>& target_locale) {
  if (target_locale) return target_locale;
  const std::vector<std::string> listed =
      nf::extract_string_list(attribute(document, "target_locales").get(), "target_locales");
  std::optional<std::string> only;
  for (const std::string& locale : listed) {
    if (only && *only != locale) return std::nullopt;
    only = locale;
  }
  return only;
}

// The one locale the translations of a document's units are held under, when the document
// names none: none when they use several or none at all. Only a document held in memory is
// looked at; a stream cannot be read twice.
std::optional<std::string> only_unit_locale(PyObject* document) {
  if (!PyObject_HasAttrString(document, "data")) return std::nullopt;
  Ref data = attribute(document, "data");
  if (!PyDict_Check(data.get())) return std::nullopt;
  std::optional<std::string> only;
  Py_ssize_t position = 0;
  PyObject* key = nullptr;
  PyObject* unit = nullptr;
  while (PyDict_Next(data.get(), &position, &key, &unit)) {
    Ref targets = attribute(unit, "targets");
    if (!PyDict_Check(targets.get())) continue;
    Py_ssize_t at = 0;
    PyObject* locale = nullptr;
    PyObject* entry = nullptr;
    while (PyDict_Next(targets.get(), &at, &locale, &entry)) {
      if (attribute(entry, "text").get() == Py_None) continue;
      std::string name(pavix::py::utf8_view(locale, "str"));
      if (only && *only != name) return std::nullopt;
      only = std::move(name);
    }
  }
  return only;
}

// A unit's translations as TMX variants carry them, by the writers' one rule: its two
// translations of a locale settled into the entry, and the legacy target kept only for the
// locale `legacy_locale` when no entry speaks for it. A legacy target with no locale to be
// written under and no entry to go to is refused: a TMX variant needs a language.
void place_tmx_targets(pavix::unit::UnitRecord& unit, const std::string& unit_id,
                       const std::optional<std::string>& document_locale,
                       const std::optional<std::string>& legacy_locale) {
  pavix::unit::settle_translations(
      unit, document_locale ? std::optional<std::string_view>(*document_locale) : std::nullopt,
      unit_id);
  if (!unit.target) return;
  for (const pavix::unit::TargetRecord& entry : unit.targets) {
    if (legacy_locale ? pavix::text::same_locale(entry.locale, *legacy_locale) : true) {
      unit.target.reset();
      return;
    }
  }
  if (legacy_locale) return;
  pavix::throw_error(pavix::ErrorCode::tmx_target_without_locale,
                     pavix::text::display_quoted(unit_id));
}

nb::object write_tmx_document(nb::handle document, nb::handle items, nb::str target_path,
                              nb::handle cancellation, std::optional<bool> projection) {
  xo::TmxHead head;
  head.source_locale = written_source_locale(document.ptr());
  std::optional<std::string> document_locale =
      optional_text_attribute(document.ptr(), "target_locale");
  head.target_locale = legacy_tmx_locale(document.ptr(), document_locale);
  if (!head.target_locale) {
    // Legacy targets go under the only locale the units hold translations in.
    document_locale = only_unit_locale(document.ptr());
    head.target_locale = document_locale;
  }
  head.export_timestamp = text_attribute(document.ptr(), "export_timestamp");
  head.extensions =
      nf::extract_extensions(attribute(document.ptr(), "extensions").get(), "extensions");
  const std::optional<std::string> head_locale = head.target_locale;
  const std::string path = pavix::py::utf8_copy(target_path);
  std::optional<pavix::file_output::BufferedFile> file;
  std::optional<xo::TmxDocumentWriter> writer;
  nf::write_step([&] {
    file.emplace(path);
    writer.emplace(*file, std::move(head));
  });
  std::uint64_t count = 0;
  Ref item;
  std::string unit_id;
  while (next_pair(items.ptr(), item, unit_id)) {
    pavix::unit::UnitRecord unit =
        unit_record(PyTuple_GET_ITEM(item.get(), 1), unit_id, "TMX", projection);
    place_tmx_targets(unit, unit_id, document_locale, head_locale);
    if (cancelled(cancellation)) return nb::none();
    nf::write_step([&] { writer->write_unit(unit_id, unit); });
    ++count;
  }
  if (cancelled(cancellation)) return nb::none();
  nf::write_step([&] { writer->finish(); });
  // Ctrl-C that came with the last unit stops the run before the file replaces its target.
  pavix::py::handle_signals();
  if (cancelled(cancellation)) return nb::none();
  nf::run_export_released([&] { file->commit(); });
  return nb::int_(count);
}

// The resource of a unit for grouping: its "resource" extension, else "pavix".
std::string resource_of(const pavix::unit::UnitRecord& unit) {
  for (const auto& [key, value] : unit.extensions) {
    if (key == "resource") return value;
  }
  return "pavix";
}

std::string data_type_of(const pavix::unit::UnitRecord& unit) {
  for (const auto& [key, value] : unit.extensions) {
    if (key == "data_type") return value;
  }
  return "plaintext";
}

// `documents`: a list of (document, iterator of its units) pairs, written in order, each as
// one `file` element, or one per run of units of equal resource when grouping.
nb::object write_xliff_documents(nb::list documents, nb::str target_path, bool group_by_resource,
                                 nb::handle cancellation, std::optional<bool> projection) {
  if (cancelled(cancellation)) return nb::none();
  const std::string path = pavix::py::utf8_copy(target_path);
  std::optional<pavix::file_output::BufferedFile> file;
  std::optional<xo::XliffDocumentWriter> writer;
  nf::write_step([&] {
    file.emplace(path);
    writer.emplace(*file);
  });
  std::uint64_t count = 0;
  for (nb::handle entry : documents) {
    if (cancelled(cancellation)) return nb::none();
    PyObject* document = PyTuple_GetItem(entry.ptr(), 0);
    PyObject* items = PyTuple_GetItem(entry.ptr(), 1);
    if (!document || !items) pavix::py::throw_pending();
    const std::string source_locale = written_source_locale(document);
    const std::optional<std::string> target_locale =
        optional_text_attribute(document, "target_locale");
    Ref item;
    std::string unit_id;
    bool open = false;
    std::string resource;
    while (next_pair(items, item, unit_id)) {
      pavix::unit::UnitRecord unit =
          unit_record(PyTuple_GET_ITEM(item.get(), 1), unit_id, "XLIFF", projection);
      // The file's target is the entry of its locale, once an edit of the legacy target
      // has been settled into it.
      pavix::unit::settle_translations(
          unit, target_locale ? std::optional<std::string_view>(*target_locale) : std::nullopt,
          unit_id);
      if (cancelled(cancellation)) return nb::none();
      const std::string key = group_by_resource ? resource_of(unit) : std::string("pavix");
      if (open && key != resource) {
        nf::write_step([&] { writer->end_file(); });
        open = false;
      }
      if (!open) {
        resource = key;
        nf::write_step([&] {
          writer->start_file(resource, data_type_of(unit), source_locale, target_locale);
        });
        open = true;
      }
      nf::write_step([&] { writer->write_unit(unit_id, unit, target_locale); });
      ++count;
    }
    if (cancelled(cancellation)) return nb::none();
    nf::write_step([&] {
      if (!open) writer->start_file("pavix", "plaintext", source_locale, target_locale);
      writer->end_file();
    });
  }
  if (cancelled(cancellation)) return nb::none();
  nf::write_step([&] { writer->finish(); });
  // Ctrl-C that came with the last unit stops the run before the file replaces its target.
  pavix::py::handle_signals();
  if (cancelled(cancellation)) return nb::none();
  nf::run_export_released([&] { file->commit(); });
  return nb::int_(count);
}

}  // namespace

PAVIX_BINDINGS(xml_document_export) {
  m.def("write_tmx_document", &write_tmx_document, nb::arg("document"), nb::arg("items"),
        nb::arg("target_path"), nb::arg("cancellation").none(),
        nb::arg("resolve_placeholders").none() = nb::none());
  m.def("write_xliff_documents", &write_xliff_documents, nb::arg("documents"),
        nb::arg("target_path"), nb::arg("group_by_resource"), nb::arg("cancellation").none(),
        nb::arg("resolve_placeholders").none() = nb::none());
}
