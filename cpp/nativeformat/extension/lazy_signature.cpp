// A class's `__signature__` made on first read: computing it needs the inspect module, which
// importing the extension would otherwise load for every program that reads a file.
#include "pavix/py/error_translation.hpp"
#include "pavix/py/static_type.hpp"
#include "text_signature.hpp"

namespace pavix::nativeformat {
namespace {

struct LazySignature {
  PyObject_HEAD PyObject* source;  // the callable whose signature the class reports
};

void lazy_signature_dealloc(PyObject* self) {
  Py_XDECREF(reinterpret_cast<LazySignature*>(self)->source);
  Py_TYPE(self)->tp_free(self);
}

PyObject* lazy_signature_get(PyObject* self, PyObject*, PyObject* /*owner*/) {
  PyObject* inspect = PyImport_ImportModule("inspect");
  if (!inspect) return nullptr;
  PyObject* signature = PyObject_CallMethod(inspect, "signature", "O",
                                            reinterpret_cast<LazySignature*>(self)->source);
  Py_DECREF(inspect);
  return signature;
}

PyTypeObject g_lazy_signature_type = [] {
  PyTypeObject type = pavix::py::static_type_object();
  type.tp_name = "pavix._nativeformat._LazySignature";
  type.tp_basicsize = sizeof(LazySignature);
  type.tp_flags = Py_TPFLAGS_DEFAULT;
  type.tp_dealloc = lazy_signature_dealloc;
  type.tp_descr_get = lazy_signature_get;
  return type;
}();

}  // namespace

void set_lazy_signature(PyObject* cls, PyObject* source) {
  if (!(g_lazy_signature_type.tp_flags & Py_TPFLAGS_READY) &&
      PyType_Ready(&g_lazy_signature_type) < 0)
    pavix::py::throw_pending();
  auto* descriptor = PyObject_New(LazySignature, &g_lazy_signature_type);
  if (!descriptor) pavix::py::throw_pending();
  descriptor->source = Py_NewRef(source);
  const int rc =
      PyObject_SetAttrString(cls, "__signature__", reinterpret_cast<PyObject*>(descriptor));
  Py_DECREF(descriptor);
  if (rc < 0) pavix::py::throw_pending();
}

}  // namespace pavix::nativeformat
