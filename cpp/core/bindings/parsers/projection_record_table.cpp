// The projection switches of an import or extraction call as one value, from the public call
// down to the projection: made once from the caller's keywords (checked first), never
// changed. The placeholder syntaxes are kept as given; the placeholder engine judges them at
// the first unit it projects. Binding code reads the fields by their positions here
// (ProjectionField in record_binding/projection_record.hpp), and the build fails unless the
// two orders agree.
#include <array>
#include <string_view>

#include "pavix/py/record.hpp"
#include "record_binding/projection_record.hpp"

namespace pavix::record {
namespace {

constexpr std::array kProjectionFields{
    field("include_tags", kBool),
    field("tag_syntax", exactly("TagSyntax")),
    field("unsupported_tags", exactly("UnsupportedTagPolicy")),
    field("runtime_placeholders", kBool),
    field("inline_placeholders", kBool),
    field("placeholder_syntaxes", kAnything),
};

constexpr bool in_projection_field_order() {
  const auto& names = nativeformat::kProjectionFieldNames;
  if (kProjectionFields.size() != names.size()) return false;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (std::string_view(kProjectionFields[i].name) != names[i]) return false;
  return true;
}
static_assert(in_projection_field_order(),
              "ProjectionOptions fields and ProjectionField differ in names or order");

const RecordTable kProjection{
    "pavix._reading.projection",
    {
        frozen_record("ProjectionOptions", {kProjectionFields.begin(), kProjectionFields.end()}),
    }};

const TableRegistration kRegistration(kProjection);

}  // namespace
}  // namespace pavix::record
