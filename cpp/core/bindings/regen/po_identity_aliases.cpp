#include "bindings/regen/po_identity_aliases.hpp"

#include <nanobind/nanobind.h>

#include "pavix/py/error_translation.hpp"
#include "pavix/py/named_attribute.hpp"
#include "pavix/py/text.hpp"

namespace nb = nanobind;

namespace pavix::regen {

namespace {

using pavix::py::Ref;

// One text for (context, identifier, form): a context marker keeps an absent context apart
// from an empty one, and NUL separators keep the fields apart (PO texts hold no NUL).
std::string identity_key(const std::optional<std::string>& msgctxt, std::string_view msgid,
                         std::string_view form) {
  std::string key = msgctxt ? "c" + *msgctxt : std::string("n");
  key.push_back('\0');
  key.append(msgid);
  key.push_back('\0');
  key.append(form);
  return key;
}

// extensions[name] when it is a str, else none.
std::optional<std::string> text_extension(PyObject* extensions, const char* name) {
  PyObject* value = PyDict_GetItemString(extensions, name);
  if (!value || !PyUnicode_Check(value)) return std::nullopt;
  return std::string(pavix::py::utf8_view(value));
}

// The identity key a unit's extensions carry, or none.
std::optional<std::string> carried_identity(PyObject* unit) {
  Ref extensions = pavix::py::attribute(unit, "extensions");
  if (!PyDict_Check(extensions.get())) return std::nullopt;
  const std::optional<std::string> msgid = text_extension(extensions.get(), "po_msgid");
  if (!msgid) return std::nullopt;
  const std::optional<std::string> form = text_extension(extensions.get(), "gettext_index");
  return identity_key(text_extension(extensions.get(), "po_msgctxt"), *msgid, form ? *form : "0");
}

// units[unit_id], borrowed from the dict (or a new reference held by `keep`), or null.
PyObject* unit_of(PyObject* units, PyObject* unit_id, Ref& keep) {
  if (PyDict_Check(units)) {
    PyObject* found = PyDict_GetItemWithError(units, unit_id);
    if (!found && PyErr_Occurred()) pavix::py::throw_pending();
    return found;
  }
  keep = Ref(PyObject_GetItem(units, unit_id));
  if (!keep) {
    if (!PyErr_ExceptionMatches(PyExc_KeyError)) pavix::py::throw_pending();
    PyErr_Clear();
  }
  return keep.get();
}

}  // namespace

void PoIdentityAliases::index() {
  indexed_ = true;
  Ref items(PyObject_CallMethod(units_.get(), "items", nullptr));
  if (!items) pavix::py::throw_pending();
  Ref iterator(PyObject_GetIter(items.get()));
  if (!iterator) pavix::py::throw_pending();
  while (Ref item{PyIter_Next(iterator.get())}) {
    if (!PyTuple_Check(item.get()) || PyTuple_GET_SIZE(item.get()) != 2) continue;
    PyObject* unit_id = PyTuple_GET_ITEM(item.get(), 0);
    if (std::optional<std::string> key = carried_identity(PyTuple_GET_ITEM(item.get(), 1)))
      ids_.try_emplace(std::move(*key), Ref::borrow(unit_id));
  }
  if (PyErr_Occurred()) pavix::py::throw_pending();
}

Ref PoIdentityAliases::choose(PyObject* reader_id, const std::optional<std::string>& msgctxt,
                              std::string_view msgid, std::uint32_t form) {
  const std::string wanted = identity_key(msgctxt, msgid, std::to_string(form));
  Ref keep;
  if (PyObject* held = unit_of(units_.get(), reader_id, keep)) {
    const std::optional<std::string> carried = carried_identity(held);
    if (!carried || *carried == wanted) return Ref::borrow(reader_id);
  }
  if (!indexed_) index();
  const auto found = ids_.find(wanted);
  return found == ids_.end() ? Ref() : found->second;
}

}  // namespace pavix::regen
