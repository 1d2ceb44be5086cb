// The locale root of a multilingual JSON i18n file: an immutable value, compared and hashed
// by its fields.
#include "pavix/py/record.hpp"

namespace {

using pavix::record::RecordTable;

const RecordTable kStreaming{
    "pavix.parsers.json_i18n.streaming",
    {
        {"LocaleRoot", {{"locale", "str"}, {"member_name", "str"}, {"occurrence", "int"}}, true},
    }};

const pavix::record::TableRegistration kRegistration(kStreaming);

}  // namespace
