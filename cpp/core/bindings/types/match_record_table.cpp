// One match of a query against a stored or loaded unit, as the matcher and the document
// facade report it.
#include "pavix/py/record.hpp"

namespace pavix::record {
namespace {

const RecordTable kMatch{
    "pavix.types.match",
    {
        mutable_record("MatchResult",
                       {
                           field("unit_id", kStr),
                           field("score", kFloat),
                           field("kind", kStr),
                           field("source_equal", kBool),
                           field("tags_equal", kBool),
                           field("previous_equal", kBool),
                           field("next_equal", kBool),
                           field("translation", or_none(kStr), defaults_to_none()),
                           field("placeholders_reformed", kBool, defaults_to(false)),
                           field("can_apply", kBool, defaults_to(false)),
                       }),
    }};

const TableRegistration kRegistration(kMatch);

}  // namespace
}  // namespace pavix::record
