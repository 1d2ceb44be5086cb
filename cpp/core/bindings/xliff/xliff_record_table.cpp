// The description of one XLIFF resource (one `file` element) that travels with a complex unit
// to the unit parsers: a plain mutable record built by keyword.
#include "pavix/py/record.hpp"

namespace pavix::record {
namespace {

const RecordTable kExtraction{
    "pavix.parsers.xliff.extraction",
    {
        mutable_record("XliffFileContext",
                       {
                           field("index", kInt),
                           field("original", kStr),
                           field("source_locale", kStr),
                           field("target_locale", or_none(kStr)),
                           field("data_type", kStr),
                           field("tool_name", or_none(kStr), defaults_to_none()),
                           field("tool_version", or_none(kStr), defaults_to_none()),
                       }),
    }};

const TableRegistration kRegistration(kExtraction);

}  // namespace
}  // namespace pavix::record
