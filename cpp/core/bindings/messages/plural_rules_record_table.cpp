// The operand record of plural rule matching.
#include "pavix/py/record.hpp"

namespace pavix::record {
namespace {

// operands_of_record in plural_rules_bind.cpp reads these fields by position, the value at 0 and i
// to e at 1 to 7, so both must change together. As c and e default to 0, a record can be made from
// the first six fields alone.
const RecordTable kPluralRules{"pavix.messages.plural_rules",
                               {
                                   frozen_record("DecimalQuantity",
                                                 {
                                                     field("value", exactly("Decimal")),
                                                     field("i", kInt),
                                                     field("v", kInt),
                                                     field("w", kInt),
                                                     field("f", kInt),
                                                     field("t", kInt),
                                                     field("c", kInt, defaults_to_integer(0)),
                                                     field("e", kInt, defaults_to_integer(0)),
                                                 }),
                               }};

// Defined after the table so that the table is already initialised when it is registered.
const TableRegistration kRegistration(kPluralRules);

}  // namespace
}  // namespace pavix::record
