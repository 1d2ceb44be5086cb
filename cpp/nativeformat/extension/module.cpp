// The native format extension. Binding files register their classes and functions
// themselves (PAVIX_BINDINGS); this file then gives the module its public face: the public
// names in their fixed order, each listed in `__all__`, every function a builtin function of
// this module whose documentation is only its text signature, so that the interpreter's
// introspection reports the signatures callers rely on. Names with a leading underscore are
// internal helpers for tests and benchmarks and stay as they are.
#include <nanobind/nanobind.h>

#include <array>
#include <cstddef>
#include <utility>

#include "pavix/py/binding_registry.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/pyref.hpp"
#include "text_signature.hpp"

namespace nb = nanobind;

namespace {

using pavix::py::Ref;

// The public names in registration order, with the text signature of each. A name whose
// binding is not built yet is skipped; `__all__` lists what the module really offers.
struct PublicName {
  const char* name;
  const char* text_signature;  // "name(parameters)\n--\n\n"
};

#define PAVIX_SIGNATURE(name, parameters) \
  { #name, #name "(" parameters ")\n--\n\n" }

constexpr std::array kPublicNames = {
    PublicName PAVIX_SIGNATURE(
        Reader, "path, format_name, source_language=None, target_language=None, mode=\"full\""),
    PublicName PAVIX_SIGNATURE(
        convert_interchange,
        "source_path, target_path, input_format, output_format, source_language=None, "
        "target_language=None, mode=\"full\", copy_if_same=False"),
    PublicName PAVIX_SIGNATURE(export_base_interchange, "document, target_path, output_format"),
    PublicName PAVIX_SIGNATURE(export_stream_interchange, "document, target_path, output_format"),
    PublicName PAVIX_SIGNATURE(
        write_tmx_document,
        "document, items, target_path, cancellation, resolve_placeholders=None"),
    PublicName PAVIX_SIGNATURE(
        write_xliff_documents,
        "documents, target_path, group_by_resource, cancellation, resolve_placeholders=None"),
    PublicName PAVIX_SIGNATURE(PavixReader, "path"),
    PublicName PAVIX_SIGNATURE(
        PavixWriter,
        "path, source_locale, target_locale, target_locales, format_version, export_origin, "
        "export_timestamp, source_language, target_language, target_languages, extensions"),
    PublicName PAVIX_SIGNATURE(materialize_interchange,
                               "path, format_name, source_language=None, target_language=None, "
                               "domain=None, mode=\"full\""),
    PublicName PAVIX_SIGNATURE(
        detect_placeholders,
        "text, syntaxes=None, gettext_flags=None, auto_detect=True, max_input_bytes=None, "
        "max_occurrences=None, max_placeholder_bytes=None, max_nesting=None"),
    PublicName PAVIX_SIGNATURE(
        project_placeholders,
        "text, syntaxes=None, gettext_flags=None, auto_detect=True, max_input_bytes=None, "
        "max_occurrences=None, max_placeholder_bytes=None, max_nesting=None"),
    PublicName PAVIX_SIGNATURE(
        project_data_placeholders,
        "data, runtime_placeholders=True, inline_placeholders=True, project_targets=True, "
        "syntaxes=None, gettext_flags=None, auto_detect=True, max_input_bytes=None, "
        "max_occurrences=None, max_placeholder_bytes=None, max_nesting=None"),
    PublicName PAVIX_SIGNATURE(resolve_data_placeholders, "data"),
    PublicName PAVIX_SIGNATURE(literalize_data_placeholders, "data"),
    PublicName PAVIX_SIGNATURE(
        canonicalize_placeholders,
        "text, syntaxes=None, gettext_flags=None, auto_detect=True, max_input_bytes=None, "
        "max_occurrences=None, max_placeholder_bytes=None, max_nesting=None"),
    PublicName PAVIX_SIGNATURE(
        reform_placeholders,
        "candidate_source, candidate_target, query_source, syntaxes=None, gettext_flags=None, "
        "auto_detect=True, max_input_bytes=None, max_occurrences=None, "
        "max_placeholder_bytes=None, max_nesting=None"),
    PublicName PAVIX_SIGNATURE(PoReader,
                               "path, source_locale=None, target_locale=None, mode=\"auto\""),
    PublicName PAVIX_SIGNATURE(materialize_po,
                               "path, source_locale=None, target_locale=None, mode=\"auto\""),
    PublicName PAVIX_SIGNATURE(export_base_po, "document, target_path, mode=\"auto\""),
    PublicName PAVIX_SIGNATURE(export_base_po_interchange,
                               "document, target_path, output_format, projection=None, check=None"),
    PublicName PAVIX_SIGNATURE(backend_version, ""),
};

#undef PAVIX_SIGNATURE

constexpr std::size_t kPublicCount = kPublicNames.size();

PyObject* backend_version(PyObject*, PyObject*) {
  return PyUnicode_FromString("0.5.3");
}

// The implementation each public function forwards to, kept for the life of the process
// like the module itself (the extension supports one interpreter).
std::array<PyObject*, kPublicCount> g_implementations{};
std::array<PyMethodDef, kPublicCount> g_method_defs{};

template <std::size_t I>
PyObject* forward(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return PyObject_Vectorcall(g_implementations[I], args, static_cast<std::size_t>(nargs), kwnames);
}

using FastWithKeywords = PyObject* (*)(PyObject*, PyObject* const*, Py_ssize_t, PyObject*);

template <std::size_t... I>
constexpr std::array<FastWithKeywords, kPublicCount> make_forwarders(std::index_sequence<I...>) {
  return {&forward<I>...};
}

constexpr auto kForwarders = make_forwarders(std::make_index_sequence<kPublicCount>{});

// A builtin function of the module named `entry.name`: backend_version itself, or a
// forwarder to the binding's implementation.
Ref make_function(PyObject* module, std::size_t index, PyObject* implementation) {
  const PublicName& entry = kPublicNames[index];
  PyMethodDef& def = g_method_defs[index];
  def.ml_name = entry.name;
  def.ml_doc = entry.text_signature;
  if (implementation == nullptr) {
    def.ml_meth = backend_version;
    def.ml_flags = METH_NOARGS;
  } else {
    Py_XSETREF(g_implementations[index], Py_NewRef(implementation));
    def.ml_meth = reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(kForwarders[index]));
    def.ml_flags = METH_FASTCALL | METH_KEYWORDS;
  }
  Ref module_name(PyModule_GetNameObject(module));
  if (!module_name) pavix::py::throw_pending();
  return Ref(PyCFunction_NewEx(&def, module, module_name.get()));
}

// A class reports the same text signature as a function would: its `__signature__` is
// that of a builtin made from the text (nanobind's own constructors carry none).
void give_class_signature(PyObject* module, std::size_t index, PyObject* cls) {
  Ref carrier = make_function(module, index, cls);
  if (!carrier) pavix::py::throw_pending();
  pavix::nativeformat::set_lazy_signature(cls, carrier.get());
}

// Sets the public names in their order and lists each in `__all__`.
void publish(nb::module_& m) {
  PyObject* module = m.ptr();
  Ref all(PyList_New(0));
  if (!all) pavix::py::throw_pending();
  for (std::size_t i = 0; i < kPublicCount; ++i) {
    const char* name = kPublicNames[i].name;
    const bool is_backend_version = i + 1 == kPublicCount;
    Ref implementation;
    if (!is_backend_version) {
      if (!PyObject_HasAttrString(module, name)) continue;
      implementation = Ref(PyObject_GetAttrString(module, name));
      if (!implementation || PyObject_DelAttrString(module, name) < 0) pavix::py::throw_pending();
    }
    const bool is_class = implementation && PyType_Check(implementation.get());
    Ref published = is_class ? implementation : make_function(module, i, implementation.get());
    if (is_class) give_class_signature(module, i, implementation.get());
    if (!published || PyObject_SetAttrString(module, name, published.get()) < 0) {
      pavix::py::throw_pending();
    }
    Ref name_object(PyUnicode_FromString(name));
    if (!name_object || PyList_Append(all.get(), name_object.get()) < 0) {
      pavix::py::throw_pending();
    }
    if (PyObject_SetAttrString(module, "__all__", all.get()) < 0) pavix::py::throw_pending();
  }
}

}  // namespace

NB_MODULE(_nativeformat, m) {
  pavix::py::register_error_translation();
  m.attr("__doc__") = "";
  pavix::bind::register_all(m);
  publish(m);
}
