// write_tmx_document: the package's TMX export body. The units come from an iterator of
// (unit id, Data) pairs and are written one at a time; the file replaces its target only
// when every unit was written. A set cancellation event stops the run before the next
// unit, after the last one or before the commit, and the call returns None with the target
// untouched; otherwise it returns the number of units written.
#include <nanobind/nanobind.h>

#include <optional>
#include <string>

#include "export_failure.hpp"
#include "file_output/buffered_file.hpp"
#include "file_output/output_failure.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/text.hpp"
#include "pavix/text/quoted_form.hpp"
#include "record_extraction.hpp"
#include "xml_output/tmx_document.hpp"

namespace nb = nanobind;

namespace {

namespace nf = pavix::nativeformat;
namespace xo = pavix::xml_output;
using pavix::py::Ref;

Ref attribute(PyObject* object, const char* name) {
  Ref value(PyObject_GetAttrString(object, name));
  if (!value) throw nb::python_error();
  return value;
}

std::string text_attribute(PyObject* object, const char* name) {
  return std::string(pavix::py::utf8_view(attribute(object, name).get(), "str"));
}

bool cancelled(nb::handle cancellation) {
  if (cancellation.is_none()) return false;
  nb::object flag = cancellation.attr("is_set")();
  if (!PyBool_Check(flag.ptr())) {
    throw pavix::TypeError("bool object expected; got " +
                           std::string(Py_TYPE(flag.ptr())->tp_name));
  }
  return flag.ptr() == Py_True;
}

// A text holding a lone surrogate cannot be encoded; it is refused as XML-illegal, naming
// the unit, like any other character XML 1.0 does not allow.
pavix::unit::UnitRecord unit_record(PyObject* data, const std::string& unit_id) {
  try {
    return nf::extract_data_record(data);
  } catch (nb::python_error& error) {
    if (!error.matches(PyExc_UnicodeEncodeError)) throw;
    throw pavix::ValueError("TMX unit " + pavix::text::quoted_form(unit_id) +
                            " contains a lone surrogate, which is not permitted in XML 1.0");
  }
}

template <class Call>
void write_step(Call&& call) {
  try {
    call();
  } catch (const pavix::file_output::OutputFailure& failure) {
    PyErr_SetString(PyExc_OSError, failure.text.c_str());
    throw nb::python_error();
  }
}

nb::object write_tmx_document(nb::handle document, nb::handle items, nb::str target_path,
                              nb::handle cancellation) {
  xo::TmxHead head;
  head.source_locale = text_attribute(document.ptr(), "source_locale");
  Ref target_locale = attribute(document.ptr(), "target_locale");
  if (target_locale.get() != Py_None) {
    head.target_locale = std::string(pavix::py::utf8_view(target_locale.get(), "str or None"));
  }
  head.export_timestamp = text_attribute(document.ptr(), "export_timestamp");
  head.extensions =
      nf::extract_extensions(attribute(document.ptr(), "extensions").get(), "extensions");
  const std::string path = pavix::py::utf8_copy(target_path);
  std::optional<pavix::file_output::BufferedFile> file;
  std::optional<xo::TmxDocumentWriter> writer;
  write_step([&] {
    file.emplace(path);
    writer.emplace(*file, std::move(head));
  });
  std::uint64_t count = 0;
  while (true) {
    Ref item(PyIter_Next(items.ptr()));
    if (!item) {
      if (PyErr_Occurred()) throw nb::python_error();
      break;
    }
    if (!PyTuple_Check(item.get()) || PyTuple_GET_SIZE(item.get()) != 2) {
      throw pavix::TypeError("tuple[str, pavix.data.structure.Data] object expected; got " +
                             std::string(Py_TYPE(item.get())->tp_name));
    }
    const std::string unit_id(pavix::py::utf8_view(PyTuple_GET_ITEM(item.get(), 0), "str"));
    pavix::unit::UnitRecord unit = unit_record(PyTuple_GET_ITEM(item.get(), 1), unit_id);
    if (cancelled(cancellation)) return nb::none();
    write_step([&] { writer->write_unit(unit_id, unit); });
    ++count;
  }
  if (cancelled(cancellation)) return nb::none();
  write_step([&] { writer->finish(); });
  if (cancelled(cancellation)) return nb::none();
  nf::run_export_released([&] { file->commit(); });
  return nb::int_(count);
}

}  // namespace

PAVIX_BINDINGS(tmx_export) {
  m.def("write_tmx_document", &write_tmx_document, nb::arg("document"), nb::arg("items"),
        nb::arg("target_path"), nb::arg("cancellation").none());
}
