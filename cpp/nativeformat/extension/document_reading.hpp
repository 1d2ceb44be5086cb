// The document side of the export functions: a BaseStructure's metadata and units read into
// native values, with the interpreter lock held. Attribute reads follow record_extraction's
// value rules; a dict that changes while it is walked stops the walk with RuntimeError
// "dictionary changed size during iteration" (the interpreter's own wording).
#pragma once

#include <Python.h>

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "unit/document_header.hpp"
#include "unit/unit_record.hpp"

namespace pavix::nativeformat {

using TextMap = std::unordered_map<std::string, std::string>;
using UnitList = std::vector<std::pair<std::string, unit::UnitRecord>>;

// A dict (or subclass) of str to str as a map; ValueError "extensions must be a dict" for
// anything else, the package's TypeError for a key or value that is not a str.
TextMap extract_extensions_map(PyObject* extensions);

// source_locale, format_version (into `version`), target_locale, source_language,
// target_language, target_locales, target_languages, export_origin, export_timestamp,
// extensions, in this order; the first failure raises.
unit::ReaderHeader extract_document_header(PyObject* document);

// `document.data`, which must be a dict (ValueError "BaseStructure.data must be a dict"); a
// new reference.
PyObject* document_data_dict(PyObject* document);

// One item of a dict walk with change detection; false at the end. `key` and `value` are new
// references.
bool next_dict_item(PyObject* dict, Py_ssize_t& position, Py_ssize_t size, PyObject*& key,
                    PyObject*& value);

}  // namespace pavix::nativeformat
