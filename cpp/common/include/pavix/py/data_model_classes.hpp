// The data-model classes of pavix.data as every binding file of both extensions reaches them:
// one table of module attributes, so a class replaced in its module (by a test, by a program)
// is obeyed by every binding at once, and no binding file keeps a copy of its own.
#pragma once

#include <cstdint>

#include "pavix/py/module_attribute.hpp"

namespace pavix::py {

enum class ModelClass : std::uint8_t {
  adjacent_context,
  base_structure,
  code_part,
  comment,
  data,
  meta,
  origin,
  plural,
  plural_category,
  tags,
  target_data,
  target_tags,
  text_part,
  translation_status,
  tie_data,  // pavix.data.tag_types
  tie_type,  // pavix.data.tag_types
  count,
};

// The module attribute of one class (a process-wide static).
const ModuleAttribute& model_class(ModelClass cls);

// The modules that hold them.
inline constexpr const char* kStructureModule = "pavix.data.structure";
inline constexpr const char* kTagTypesModule = "pavix.data.tag_types";

}  // namespace pavix::py
