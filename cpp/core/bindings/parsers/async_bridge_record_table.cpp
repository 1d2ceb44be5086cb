// The element of the asynchronous extraction bridge's queue. Fields in declaration order; the
// bridge builds it positionally.
#include "pavix/py/record.hpp"

namespace pavix::record {
namespace {

const RecordTable kAsyncBridge{
    "pavix._reading.async_bridge",
    {
        mutable_record("AsyncExtractionBatch",
                       {
                           field("items", or_none(kList), defaults_to_none()),
                           field("error", kAnything, defaults_to_none()),
                           field("done", kBool, defaults_to(false)),
                           field("window_done", kBool, defaults_to(false)),
                       }),
    }};

const TableRegistration kRegistration(kAsyncBridge);

}  // namespace
}  // namespace pavix::record
