#include "bindings/regen/xliff_identity_aliases.hpp"

#include <optional>
#include <string_view>

#include "pavix/py/data_model_classes.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/named_attribute.hpp"
#include "pavix/py/text.hpp"

namespace pavix::regen {

namespace {

using pavix::py::Ref;

std::string place_key(std::string_view resource, std::string_view unit_id) {
  std::string key(resource);
  key.push_back('\0');
  key.append(unit_id);
  return key;
}

// extensions[name] when it is a str, else none.
std::optional<std::string_view> text_extension(PyObject* extensions, const char* name) {
  PyObject* value = PyDict_GetItemString(extensions, name);
  if (!value || !PyUnicode_Check(value)) return std::nullopt;
  return pavix::py::utf8_view(value);
}

// The resource and unit id of a unit the reader gave an identity (a "unit_id" that is not
// empty, and a "resource_index"), or none.
std::optional<std::string> identity_of(PyObject* unit) {
  Ref extensions = pavix::py::attribute(unit, "extensions");
  if (!PyDict_Check(extensions.get())) return std::nullopt;
  const auto unit_id = text_extension(extensions.get(), "unit_id");
  if (!unit_id || unit_id->empty() || !PyDict_GetItemString(extensions.get(), "resource_index"))
    return std::nullopt;
  const auto segment = text_extension(extensions.get(), "segment_id");
  if (segment && !segment->empty()) return std::nullopt;  // XLIFF 2 segments are not rewritten
  const auto resource = text_extension(extensions.get(), "resource");
  return place_key(resource.value_or(""), *unit_id);
}

// A unit's source as the reader read it from the file: its text runs and the text of the
// placeholders found in them (codes without an element of their own); the codes of elements
// hold no source text.
std::string file_source(PyObject* unit) {
  Ref tags = pavix::py::attribute(unit, "tags");
  if (tags.get() == Py_None)
    return std::string(pavix::py::utf8_view(pavix::py::attribute(unit, "source").get()));
  Ref parts = pavix::py::attribute(tags.get(), "source_parts");
  Ref tag_map = pavix::py::attribute(tags.get(), "source_tag_map");
  Ref iterator(PyObject_GetIter(parts.get()));
  if (!iterator) pavix::py::throw_pending();
  std::string text;
  Ref code_part = pavix::py::model_class(pavix::py::ModelClass::code_part).get();
  if (!code_part) pavix::py::throw_pending();
  while (Ref part{PyIter_Next(iterator.get())}) {
    const int is_code = PyObject_IsInstance(part.get(), code_part.get());
    if (is_code < 0) pavix::py::throw_pending();
    if (!is_code) {
      text += pavix::py::utf8_view(pavix::py::attribute(part.get(), "value").get());
      continue;
    }
    Ref ref = pavix::py::attribute(part.get(), "ref");
    Ref code(PyObject_CallMethod(tag_map.get(), "get", "O", ref.get()));
    if (!code) pavix::py::throw_pending();
    if (code.get() == Py_None) continue;
    Ref name = pavix::py::attribute(code.get(), "original_name");
    if (name.get() != Py_None && PyObject_IsTrue(name.get())) continue;
    Ref original = pavix::py::attribute(code.get(), "original_text");
    if (original.get() != Py_None) text += pavix::py::utf8_view(original.get());
  }
  if (PyErr_Occurred()) pavix::py::throw_pending();
  return text;
}

}  // namespace

void XliffIdentityAliases::index() {
  indexed_ = true;
  Py_ssize_t position = 0;
  PyObject* unit_id = nullptr;
  PyObject* unit = nullptr;
  while (PyDict_Next(units_.get(), &position, &unit_id, &unit)) {
    Ref held = Ref::borrow(unit);  // reading its extensions may run interpreter code
    if (std::optional<std::string> key = identity_of(held.get()))
      ids_[std::move(*key)].push_back(Ref::borrow(unit_id));
  }
}

Ref XliffIdentityAliases::choose(PyObject* key, const xml::XliffUnitPlace& place) {
  if (!units_ || !PyDict_Check(units_.get()) || place.unit_id.empty() || !place.source)
    return Ref::borrow(key);
  const int held = PyDict_Contains(units_.get(), key);
  if (held < 0) pavix::py::throw_pending();
  if (held) return Ref::borrow(key);
  if (!indexed_) index();
  const auto found = ids_.find(place_key(place.resource, place.unit_id));
  if (found == ids_.end()) return Ref::borrow(key);
  const std::string source = xml::inline_plain_text(*place.source);
  for (const Ref& candidate : found->second) {
    PyObject* unit = PyDict_GetItemWithError(units_.get(), candidate.get());
    if (!unit && PyErr_Occurred()) pavix::py::throw_pending();
    if (!unit) continue;
    Ref kept = Ref::borrow(unit);
    if (file_source(kept.get()) == source) return candidate;
  }
  return Ref::borrow(key);
}

}  // namespace pavix::regen
