// The immutable node records of parsed message patterns.
#include "pavix/py/record.hpp"

namespace {

using pavix::record::RecordTable;

const RecordTable kMessageNodes{
    "pavix.messages.message_format",
    {{"TextNode", {{"value", "str"}}, true},
     {"ArgumentNode",
      {{"name", "str"}, {"format_type", "str | None", "None"}, {"style", "str | None", "None"}},
      true},
     {"PoundNode", {}, true},
     {"MessageOption", {{"selector", "str"}, {"message", "tuple"}}, true},
     {"SelectNode",
      {{"name", "str"}, {"kind", "@SelectorKind"}, {"offset", "~Decimal"}, {"options", "tuple"}},
      true}}};

const pavix::record::TableRegistration kRegistration(kMessageNodes);

}  // namespace
