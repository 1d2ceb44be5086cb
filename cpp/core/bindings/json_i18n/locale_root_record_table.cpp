// The locale root of a multilingual JSON i18n file: an immutable value, compared and hashed
// by its fields.
#include "pavix/py/record.hpp"

namespace pavix::record {
namespace {

const RecordTable kStreaming{"pavix.parsers.json_i18n.streaming",
                             {
                                 frozen_record("LocaleRoot",
                                               {
                                                   field("locale", kStr),
                                                   field("member_name", kStr),
                                                   field("occurrence", kInt),
                                               }),
                             }};

const TableRegistration kRegistration(kStreaming);

}  // namespace
}  // namespace pavix::record
