// One entry of an inline-code tag map; built by keyword by the native engine as well.
#include "pavix/py/record.hpp"

namespace pavix::record {
namespace {

const RecordTable kTagTypes{
    "pavix.data.tag_types",
    {
        mutable_record("TieData",
                       {
                           field("id", kStr),
                           field("type", exactly("TieType")),
                           // Native readers leave a code's own attributes packed until read.
                           made_on_first_read(field("attributes", kDict, defaults_to_empty_dict())),
                           field("attribute_data", kStr, defaults_to_text("")),
                           field("position", kInt, defaults_to_integer(0)),
                           field("order", kInt, defaults_to_integer(0)),
                           field("pair_id", or_none(kStr), defaults_to_none()),
                           field("original_name", or_none(kStr), defaults_to_none()),
                           field("original_text", or_none(kStr), defaults_to_none()),
                       }),
    }};

const TableRegistration kRegistration(kTagTypes);

}  // namespace
}  // namespace pavix::record
