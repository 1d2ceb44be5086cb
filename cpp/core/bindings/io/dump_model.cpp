/*
 * Builds the single table that the dump parsers read: interned member names, constant values and
 * record classes with their keyword names. The first call of model() constructs it and loads the
 * names, and later calls return the same pointer. The two enumeration helpers below resolve their
 * class through the table's module attributes at each call.
 */
#include "bindings/io/dump_model.hpp"

namespace pavix::io::dump {

// Stops at the first name that fails, with the interpreter's exception set. The four constants are
// made without separate checks and tested together at the end.
bool Names::load() {
// The text of each key is the C++ member's own name, so renaming a member in the list changes the
// JSON key that is looked up.
#define PAVIX_INTERN(name) \
  if (!(name = PyUnicode_InternFromString(#name))) return false;
  PAVIX_DUMP_NAMES(PAVIX_INTERN)
#undef PAVIX_INTERN
  none_text = PyUnicode_InternFromString("None");
  default_version = PyUnicode_InternFromString("0.1");
  empty_text = PyUnicode_InternFromString("");
  zero = PyLong_FromLong(0);
  return none_text && default_version && empty_text && zero;
}

namespace {
constexpr const char* kStructure = "pavix.data.structure";
}  // namespace

// The order of the names is a contract: build() passes values by position in its array, paired
// with these keywords. In data, slot 0 is source and slot 10 is extensions, so a reordering here
// must be matched in parse_data.
Model::Model()
    : base{{kStructure, "BaseStructure"},
           {"source_locale", "target_locale", "data", "target_locales", "format_version",
            "export_origin", "export_timestamp", "source_language", "target_language",
            "target_languages", "extensions"}},
      data{{kStructure, "Data"},
           {"source", "target", "targets", "plural", "tags", "meta", "status", "comments",
            "previous_context", "next_context", "extensions"}},
      target_data{{kStructure, "TargetData"},
                  {"text", "status", "tags", "plural", "meta", "comments", "extensions"}},
      tags{{kStructure, "Tags"},
           {"source_tag_map", "target_tag_map", "source_parts", "target_parts"}},
      target_tags{{kStructure, "TargetTags"}, {"tag_map", "parts"}},
      tie_data{{"pavix.data.tag_types", "TieData"},
               {"id", "type", "attributes", "attribute_data", "position", "order", "pair_id",
                "original_name", "original_text"}},
      text_part{{kStructure, "TextPart"}, {"value"}},
      code_part{{kStructure, "CodePart"}, {"ref"}},
      plural{{kStructure, "Plural"}, {"variant", "count", "category", "extensions"}},
      meta{{kStructure, "Meta"},
           {"usage_count", "last_used", "first_used", "created", "updated", "max_length",
            "min_length", "extensions"}},
      comment{{kStructure, "Comment"},
              {"context", "timestamp", "origin", "context_key", "extensions"}},
      origin{{kStructure, "Origin"}, {"system", "project", "creator_id", "extensions"}},
      adjacent_context{{kStructure, "AdjacentContext"},
                       {"unit_id", "source", "target", "extensions"}} {}

const Model* model() {
  // Made under the interpreter lock on first use and never destroyed, so no interpreter
  // object is released after the interpreter has gone.
  static Model* made = nullptr;
  if (!made) {
    auto* fresh = new Model();
    if (!fresh->names.load()) return nullptr;
    // Published only after the names have loaded, so a failed load is tried again by the next
    // call.
    made = fresh;
  }
  return made;
}

PyObject* enum_member_by_value(const py::ModuleAttribute& enumeration, PyObject* text) {
  py::Ref cls = enumeration.get();
  if (!cls) return nullptr;
  py::Ref by_value(PyObject_GetAttrString(cls.get(), "_value2member_map_"));
  if (!by_value || !PyDict_Check(by_value.get())) return nullptr;
  // The dictionary lends its reference, so a new one is taken for the caller.
  PyObject* found = PyDict_GetItemWithError(by_value.get(), text);
  return found ? Py_NewRef(found) : nullptr;
}

PyObject* unknown_status(const Model& model) {
  py::Ref cls = model.status.get();
  return cls ? PyObject_GetAttrString(cls.get(), "UNKNOWN") : nullptr;
}

}  // namespace pavix::io::dump
