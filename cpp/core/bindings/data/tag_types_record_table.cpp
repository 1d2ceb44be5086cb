// One entry of an inline-code tag map; built by keyword by the native engine as well.
#include "pavix/py/record.hpp"

namespace {

using pavix::record::RecordTable;

const RecordTable kTagTypes{"pavix.data.tag_types",
                            {{"TieData",
                              {{"id", "str"},
                               {"type", "@TieType"},
                               {"attributes", "dict", "{}"},
                               {"attribute_data", "str", "''"},
                               {"position", "int", "0"},
                               {"order", "int", "0"},
                               {"pair_id", "str | None", "None"},
                               {"original_name", "str | None", "None"},
                               {"original_text", "str | None", "None"}}}}};

const pavix::record::TableRegistration kRegistration(kTagTypes);

}  // namespace
