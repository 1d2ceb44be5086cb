// The element of the asynchronous extraction bridge's queue. Fields in declaration order; the
// bridge builds it positionally.
#include "pavix/py/record.hpp"

namespace {

using pavix::record::RecordTable;

const RecordTable kAsyncBridge{"pavix.parsers.async_bridge",
                               {
                                   {"AsyncExtractionBatch",
                                    {{"items", "list | None", "None"},
                                     {"error", "any", "None"},
                                     {"done", "bool", "False"},
                                     {"window_done", "bool", "False"}}},
                               }};

const pavix::record::TableRegistration kRegistration(kAsyncBridge);

}  // namespace
