#include "data_model.hpp"

#include <nanobind/nanobind.h>

#include <string_view>

namespace pavix::nativeformat {
namespace {

using py::Ref;

Ref checked(PyObject* object) {
  if (!object) throw nanobind::python_error();
  return Ref(object);
}

// A name interned once for the life of the process (names never change).
PyObject* interned(const char* text) {
  PyObject* name = PyUnicode_InternFromString(text);
  if (!name) throw nanobind::python_error();
  return name;
}

struct ClassName {
  const char* name;
  bool in_tag_types;
};

constexpr std::array<ClassName, static_cast<std::size_t>(ModelClass::count)> kClassNames = {{
    {"AdjacentContext", false},
    {"BaseStructure", false},
    {"CodePart", false},
    {"Comment", false},
    {"Data", false},
    {"Meta", false},
    {"Origin", false},
    {"Plural", false},
    {"PluralCategory", false},
    {"Tags", false},
    {"TargetData", false},
    {"TargetTags", false},
    {"TextPart", false},
    {"TranslationStatus", false},
    {"TieData", true},
    {"TieType", true},
}};

// TranslationStatus members by NativeStatus number; UNKNOWN last.
constexpr std::array<const char*, kStatusCount + 1> kStatusMembers = {
    "NEW", "DRAFT", "TRANSLATED", "REVIEWED", "APPROVED", "REJECTED", "UNKNOWN"};

// The module from the interpreter's module table, or through the normal import when it is
// not there (None in the table blocks a module: the import then says so).
Ref module_named(const char* dotted) {
  static PyObject* const structure_name = interned("pavix.data.structure");
  static PyObject* const tag_types_name = interned("pavix.data.tag_types");
  PyObject* name = std::string_view(dotted) == "pavix.data.structure" ? structure_name
                                                                      : tag_types_name;
  Ref module(PyImport_GetModule(name));
  if (PyErr_Occurred()) throw nanobind::python_error();
  if (module && module.get() != Py_None) return module;
  return checked(PyImport_Import(name));
}

Ref member_by_value(PyObject* enumeration, std::string_view value) {
  Ref text = checked(
      PyUnicode_FromStringAndSize(value.data(), static_cast<Py_ssize_t>(value.size())));
  return checked(PyObject_CallOneArg(enumeration, text.get()));
}

}  // namespace

DataModelClasses::DataModelClasses()
    : structure_(module_named("pavix.data.structure")),
      tag_types_(module_named("pavix.data.tag_types")) {}

PyObject* DataModelClasses::get(ModelClass cls) const {
  const auto index = static_cast<std::size_t>(cls);
  Ref& slot = classes_[index];
  if (!slot) {
    static const auto names = [] {
      std::array<PyObject*, kClassNames.size()> out{};
      for (std::size_t i = 0; i < out.size(); ++i) out[i] = interned(kClassNames[i].name);
      return out;
    }();
    PyObject* module = kClassNames[index].in_tag_types ? tag_types_.get() : structure_.get();
    slot = checked(PyObject_GetAttr(module, names[index]));
  }
  return slot.get();
}

PyObject* DataModelClasses::status(const std::optional<NativeStatus>& status) const {
  const std::size_t index = status ? static_cast<std::size_t>(*status) : kUnknownStatus;
  Ref& slot = statuses_[index];
  if (!slot) {
    static const auto names = [] {
      std::array<PyObject*, kStatusMembers.size()> out{};
      for (std::size_t i = 0; i < out.size(); ++i) out[i] = interned(kStatusMembers[i]);
      return out;
    }();
    slot = checked(PyObject_GetAttr(get(ModelClass::translation_status), names[index]));
  }
  return slot.get();
}

PyObject* DataModelClasses::tie_type(TagKind kind) const {
  Ref& slot = tie_types_.at(kind);
  if (!slot) slot = member_by_value(get(ModelClass::tie_type), tag_kind_name(kind));
  return slot.get();
}

PyObject* DataModelClasses::plural_category(NativePluralCategory category) const {
  Ref& slot = plural_categories_.at(static_cast<std::size_t>(category));
  if (!slot) {
    slot = member_by_value(get(ModelClass::plural_category), plural_category_name(category));
  }
  return slot.get();
}

PyObject* DataModelClasses::key(const std::string& text) const {
  // Bounds the memo: longer texts are rarely keys that repeat, and a batch of many distinct
  // keys stops sharing instead of growing without limit.
  constexpr std::size_t kLongestSharedKey = 64;
  constexpr std::size_t kMostSharedKeys = 4096;
  auto make = [&] {
    return checked(
        PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
  };
  if (text.size() > kLongestSharedKey) return make().release();
  if (auto found = keys_.find(text); found != keys_.end()) {
    return Py_NewRef(found->second.get());
  }
  Ref made = make();
  if (keys_.size() < kMostSharedKeys) keys_.emplace(text, made);
  return made.release();
}

}  // namespace pavix::nativeformat
