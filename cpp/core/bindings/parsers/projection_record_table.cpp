// The projection switches of an import or extraction call as one value, from the public call
// down to the projection: made once from the caller's keywords (checked first), never
// changed. The placeholder syntaxes are kept as given; the placeholder engine judges them at
// the first unit it projects. Binding code reads the fields by their positions here
// (ProjectionField in record_binding/projection_record.hpp): keep the two orders alike.
#include "pavix/py/record.hpp"

namespace pavix::record {
namespace {

const RecordTable kProjection{
    "pavix._reading.projection",
    {
        frozen_record("ProjectionOptions",
                      {
                          field("include_tags", kBool),
                          field("tag_syntax", exactly("TagSyntax")),
                          field("unsupported_tags", exactly("UnsupportedTagPolicy")),
                          field("runtime_placeholders", kBool),
                          field("inline_placeholders", kBool),
                          field("placeholder_syntaxes", kAnything),
                      }),
    }};

const TableRegistration kRegistration(kProjection);

}  // namespace
}  // namespace pavix::record
