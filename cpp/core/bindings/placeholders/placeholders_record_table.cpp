// The immutable result records of the placeholder engine calls. Field order is the order
// of the native functions' result tuples, and stored columns are read into
// CanonicalPlaceholderText positionally, so it never changes.
#include "bindings/placeholders/placeholder_records.hpp"

namespace pavix::record {
namespace {

constexpr const char* kModule = "pavix.placeholders";
// Used for the table entry and for the class handle at the end of the file, so the registered name
// and the looked-up name cannot drift apart.
constexpr const char* kCanonicalText = "CanonicalPlaceholderText";

// Enum-typed fields name their class by text. In PlaceholderOccurrence the two key offsets accept
// None, while the start and end of the occurrence itself must be integers.
const RecordTable kPlaceholders{
    kModule,
    {
        frozen_record("PlaceholderOccurrence",
                      {
                          field("syntax", exactly("PlaceholderSyntax")),
                          field("role", exactly("PlaceholderRole")),
                          field("value_type", exactly("PlaceholderValueType")),
                          field("key", kStr),
                          field("start_byte", kInt),
                          field("end_byte", kInt),
                          field("key_start_byte", or_none(kInt)),
                          field("key_end_byte", or_none(kInt)),
                          field("original_text", kStr),
                      }),
        frozen_record("PlaceholderProjection",
                      {
                          field("text", kStr),
                          field("tag_map", kDict),
                          field("parts", kList),
                          field("token_prefix", kStr),
                      }),
        frozen_record(kCanonicalText,
                      {
                          field("text", kStr),
                          field("signature", kStr),
                      }),
        frozen_record("ReformedTarget",
                      {
                          field("text", kStr),
                          field("changed", kBool),
                          field("signature", kStr),
                      }),
    }};

// Must stay below kPlaceholders: objects of one source file are initialized in the order of their
// definitions, so the table is complete when it is passed here.
const TableRegistration kRegistration(kPlaceholders);

}  // namespace
}  // namespace pavix::record

namespace pavix::placeholder::bindings {

// constinit makes the compiler reject this definition unless it is initialized at compile time.
// Static initializers in other source files can therefore use the handle, whatever order they run
// in.
constinit const record::RegisteredClass kCanonicalPlaceholderText{record::kModule,
                                                                  record::kCanonicalText};

}  // namespace pavix::placeholder::bindings
