// The records of the inline-content model. All but Segment are immutable values, hashable
// over their fields, so codes can be shared between segments and used as keys.
#include "pavix/py/record.hpp"

namespace {

using pavix::record::RecordTable;

const RecordTable kContent{
    "pavix.types.content",
    {
        {"TagAttribute", {{"namespace", "str | None"}, {"name", "str"}, {"value", "str"}}, true},
        {"NativeCode",
         {{"syntax", "@TagSyntax"},
          {"name", "str"},
          {"namespace", "str | None", "None"},
          {"attributes", "tuple", "()"},
          {"payload", "str | None", "None"},
          {"equivalent_text", "str | None", "None"}},
         true},
        {"InlineCode",
         {{"id", "str"},
          {"kind", "@InlineCodeKind"},
          {"semantic", "@InlineSemantic"},
          {"pair_id", "str | None"},
          {"alignment_id", "str | None"},
          {"text_offset", "int"},
          {"order", "int"},
          {"native", "@NativeCode"}},
         true},
        {"ConversionDiagnostic",
         {{"code_id", "str"},
          {"source_syntax", "@TagSyntax"},
          {"destination_syntax", "@TagSyntax"},
          {"outcome", "@ConversionOutcome"},
          {"message", "str"}},
         true},
        {"ConversionReport", {{"diagnostics", "tuple", "()"}}, true},
        {"Segment", {{"parts", "list", "[]"}, {"codes", "dict", "{}"}}},
    }};

const pavix::record::TableRegistration kRegistration(kContent);

}  // namespace
