// One match of a query against a stored or loaded unit, as the matcher and the document
// facade report it.
#include "pavix/py/record.hpp"

namespace {

using pavix::record::RecordTable;

const RecordTable kMatch{"pavix.types.match",
                         {{"MatchResult",
                           {{"unit_id", "str"},
                            {"score", "float"},
                            {"kind", "str"},
                            {"source_equal", "bool"},
                            {"tags_equal", "bool"},
                            {"previous_equal", "bool"},
                            {"next_equal", "bool"},
                            {"translation", "str | None", "None"},
                            {"placeholders_reformed", "bool", "False"},
                            {"can_apply", "bool", "False"}}}}};

const pavix::record::TableRegistration kRegistration(kMatch);

}  // namespace
