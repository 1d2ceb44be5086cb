// The operand record of plural rule matching.
#include "pavix/py/record.hpp"

namespace {

using pavix::record::RecordTable;

const RecordTable kPluralRules{"pavix.messages.plural_rules",
                               {
                                   {"DecimalQuantity",
                                    {{"value", "@Decimal"},
                                     {"i", "int"},
                                     {"v", "int"},
                                     {"w", "int"},
                                     {"f", "int"},
                                     {"t", "int"},
                                     {"c", "int", "0"},
                                     {"e", "int", "0"}},
                                    true},
                               }};

const pavix::record::TableRegistration kRegistration(kPluralRules);

}  // namespace
