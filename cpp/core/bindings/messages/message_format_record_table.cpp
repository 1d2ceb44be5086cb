// The immutable node records of parsed message patterns.
#include "pavix/py/record.hpp"

namespace pavix::record {
namespace {

// Field order is part of the contract. message_nodes.cpp builds these records with positional
// arguments and reads them back by index, so for SelectNode name is 0, kind 1, offset 2 and
// options 3. Moving a field here without changing both directions there would mix up values.
const RecordTable kMessageNodes{
    "pavix.messages.message_format",
    {
        frozen_record("TextNode",
                      {
                          field("value", kStr),
                      }),
        frozen_record("ArgumentNode",
                      {
                          field("name", kStr),
                          field("format_type", or_none(kStr), defaults_to_none()),
                          field("style", or_none(kStr), defaults_to_none()),
                      }),
        frozen_record("PoundNode", {}),
        frozen_record("MessageOption",
                      {
                          field("selector", kStr),
                          field("message", kTuple),
                      }),
        frozen_record("SelectNode",
                      {
                          field("name", kStr),
                          field("kind", exactly("SelectorKind")),
                          field("offset", instance_of("Decimal")),
                          field("options", kTuple),
                      }),
    }};

// Must stay below kMessageNodes: objects in one source file are initialised in order of
// definition, so the table is complete when it is registered.
const TableRegistration kRegistration(kMessageNodes);

}  // namespace
}  // namespace pavix::record
