// The immutable result records of the placeholder engine calls. Field order is the order
// of the native functions' result tuples, and stored columns are read into
// CanonicalPlaceholderText positionally, so it never changes.
#include "pavix/py/record.hpp"

namespace {

using pavix::record::RecordTable;

const RecordTable kPlaceholders{
    "pavix.placeholders",
    {
        {"PlaceholderOccurrence",
         {{"syntax", "@PlaceholderSyntax"},
          {"role", "@PlaceholderRole"},
          {"value_type", "@PlaceholderValueType"},
          {"key", "str"},
          {"start_byte", "int"},
          {"end_byte", "int"},
          {"key_start_byte", "int | None"},
          {"key_end_byte", "int | None"},
          {"original_text", "str"}},
         true},
        {"PlaceholderProjection",
         {{"text", "str"}, {"tag_map", "dict"}, {"parts", "list"}, {"token_prefix", "str"}},
         true},
        {"CanonicalPlaceholderText", {{"text", "str"}, {"signature", "str"}}, true},
        {"ReformedTarget", {{"text", "str"}, {"changed", "bool"}, {"signature", "str"}}, true},
    }};

const pavix::record::TableRegistration kRegistration(kPlaceholders);

}  // namespace
