// The metadata of a streamed document as it was when its items wrapper was attached; the
// wrapper compares it with the document before it converts the source file directly.
#include "pavix/py/record.hpp"

namespace pavix::record {
namespace {

const RecordTable kInterchange{"pavix._reading.native_gateway",
                               {
                                   frozen_record("NativeDocumentSnapshot",
                                                 {
                                                     field("source_locale", kStr),
                                                     field("target_locale", or_none(kStr)),
                                                     field("target_locales", kTuple),
                                                     field("format_version", kStr),
                                                     field("export_origin", kStr),
                                                     field("export_timestamp", kStr),
                                                     field("source_language", or_none(kStr)),
                                                     field("target_language", or_none(kStr)),
                                                     field("target_languages", kTuple),
                                                     field("extensions", kTuple),
                                                 }),
                               }};

const TableRegistration kRegistration(kInterchange);

}  // namespace
}  // namespace pavix::record
