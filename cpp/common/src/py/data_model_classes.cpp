/*
 * Maps each ModelClass value to the Python class it stands for, looked up in its module when the
 * attribute is first asked for.
 */
#include "pavix/py/data_model_classes.hpp"

#include <iterator>

namespace pavix::py {
namespace {

// Indexed by ModelClass, so the rows must keep that enumeration's order.
const ModuleAttribute kClasses[] = {
    {kStructureModule, "AdjacentContext"},
    {kStructureModule, "BaseStructure"},
    {kStructureModule, "CodePart"},
    {kStructureModule, "Comment"},
    {kStructureModule, "Data"},
    {kStructureModule, "Meta"},
    {kStructureModule, "Origin"},
    {kStructureModule, "Plural"},
    {kStructureModule, "PluralCategory"},
    {kStructureModule, "Tags"},
    {kStructureModule, "TargetData"},
    {kStructureModule, "TargetTags"},
    {kStructureModule, "TextPart"},
    {kStructureModule, "TranslationStatus"},
    {kTagTypesModule, "TieData"},
    {kTagTypesModule, "TieType"},
};
// Catches a missing or extra row, but not two swapped ones.
static_assert(std::size(kClasses) == static_cast<std::size_t>(ModelClass::count));

}  // namespace

const ModuleAttribute& model_class(ModelClass cls) {
  return kClasses[static_cast<std::size_t>(cls)];
}

}  // namespace pavix::py
