/*
 * Turns the attributes of a Python document object into native header values, so that later work
 * can run on copies instead of interpreter objects. Each attribute is fetched, checked and copied
 * in one statement, and the first one that fails throws, dropping the header built so far. Dict
 * walks go through one stepping function, which hands out owned references and compares the size
 * before each step.
 */
#include "document_reading.hpp"

#include <nanobind/nanobind.h>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/py/named_attribute.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/text.hpp"
#include "record_binding/record_extraction.hpp"

namespace pavix::nativeformat {
namespace {

using py::Ref;

using pavix::py::attribute;

// None means absent, while an empty str stays a present, empty value, unlike source_locale in the
// header.
std::optional<std::string> optional_text(PyObject* value) {
  if (value == Py_None) return std::nullopt;
  return std::string(py::utf8_view(value));
}

}  // namespace

bool next_dict_item(PyObject* dict, Py_ssize_t& position, Py_ssize_t size, PyObject*& key,
                    PyObject*& value) {
  // The caller takes `size` once before the walk and starts `position` at 0. Only the size is
  // compared, so replacing the value of an existing key does not stop the walk.
  if (PyDict_GET_SIZE(dict) != size) {
    throw_error(ErrorCode::dictionary_changed_size);
  }
  PyObject* borrowed_key = nullptr;
  PyObject* borrowed_value = nullptr;
  if (!PyDict_Next(dict, &position, &borrowed_key, &borrowed_value)) return false;
  // PyDict_Next lends its references. Owning them keeps both objects alive even if the dict lets
  // go of them before the caller is done.
  key = Py_NewRef(borrowed_key);
  value = Py_NewRef(borrowed_value);
  return true;
}

TextMap extract_extensions_map(PyObject* extensions) {
  if (!PyDict_Check(extensions)) throw_error(ErrorCode::value_not_dict, "extensions");
  TextMap map;
  const Py_ssize_t size = PyDict_GET_SIZE(extensions);
  map.reserve(static_cast<std::size_t>(size));
  Py_ssize_t position = 0;
  PyObject* key = nullptr;
  PyObject* value = nullptr;
  while (next_dict_item(extensions, position, size, key, value)) {
    // Owned at once, so that a throw from the text conversion below still releases both.
    Ref key_ref(key);
    Ref value_ref(value);
    // Should two keys give the same text, the later item wins.
    map.insert_or_assign(std::string(py::utf8_view(key)), std::string(py::utf8_view(value)));
  }
  return map;
}

unit::ReaderHeader extract_document_header(PyObject* document) {
  unit::ReaderHeader header;
  // An empty source locale names no language: the exports treat it as missing.
  std::string source_locale(py::utf8_view(attribute(document, "source_locale").get()));
  if (!source_locale.empty()) header.source_locale = std::move(source_locale);
  // The copy is made within the statement, while the temporary reference still holds the str.
  header.version = std::string(py::utf8_view(attribute(document, "format_version").get()));
  header.target_locale = optional_text(attribute(document, "target_locale").get());
  header.source_language = optional_text(attribute(document, "source_language").get());
  header.target_language = optional_text(attribute(document, "target_language").get());
  header.target_locales =
      extract_string_list(attribute(document, "target_locales").get(), "target_locales");
  header.target_languages =
      extract_string_list(attribute(document, "target_languages").get(), "target_languages");
  header.export_origin = std::string(py::utf8_view(attribute(document, "export_origin").get()));
  header.export_timestamp =
      std::string(py::utf8_view(attribute(document, "export_timestamp").get()));
  header.extensions = extract_extensions_map(attribute(document, "extensions").get());
  return header;
}

PyObject* document_data_dict(PyObject* document) {
  Ref data = attribute(document, "data");
  if (!PyDict_Check(data.get())) throw_error(ErrorCode::value_not_dict, "BaseStructure.data");
  return data.release();
}

}  // namespace pavix::nativeformat
