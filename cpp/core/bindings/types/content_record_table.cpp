// The records of the inline-content model. All but Segment are immutable values, hashable
// over their fields, so codes can be shared between segments and used as keys.
#include "pavix/py/record.hpp"

namespace pavix::record {
namespace {

// Field order is a contract with the C++ code: content_from_python.cpp reads by position, and
// make_code in legacy_bind.cpp passes constructor arguments in the same order. For example, native
// is the eighth InlineCode field, so its position is 7, the value of kCodeNative; a field inserted
// before it would shift that. A NativeCode needs only a syntax and a name, while TagAttribute
// requires its namespace to be given even when it is None.
const RecordTable kContent{
    "pavix.types.content",
    {
        frozen_record("TagAttribute",
                      {
                          field("namespace", or_none(kStr)),
                          field("name", kStr),
                          field("value", kStr),
                      }),
        frozen_record("NativeCode",
                      {
                          field("syntax", exactly("TagSyntax")),
                          field("name", kStr),
                          field("namespace", or_none(kStr), defaults_to_none()),
                          field("attributes", kTuple, defaults_to_empty_tuple()),
                          field("payload", or_none(kStr), defaults_to_none()),
                          field("equivalent_text", or_none(kStr), defaults_to_none()),
                      }),
        frozen_record("InlineCode",
                      {
                          field("id", kStr),
                          field("kind", exactly("InlineCodeKind")),
                          field("semantic", exactly("InlineSemantic")),
                          field("pair_id", or_none(kStr)),
                          field("alignment_id", or_none(kStr)),
                          field("text_offset", kInt),
                          field("order", kInt),
                          field("native", exactly("NativeCode")),
                      }),
        frozen_record("ConversionDiagnostic",
                      {
                          field("code_id", kStr),
                          field("source_syntax", exactly("TagSyntax")),
                          field("destination_syntax", exactly("TagSyntax")),
                          field("outcome", exactly("ConversionOutcome")),
                          field("message", kStr),
                      }),
        frozen_record("ConversionReport",
                      {
                          field("diagnostics", kTuple, defaults_to_empty_tuple()),
                      }),
        mutable_record("Segment",
                       {
                           field("parts", kList, defaults_to_empty_list()),
                           field("codes", kDict, defaults_to_empty_dict()),
                       }),
    }};

// Must stay below kContent: objects in one source file are initialised from top to bottom, so the
// table is complete when it is registered. The table is local to this file, and this object is its
// only use here.
const TableRegistration kRegistration(kContent);

}  // namespace
}  // namespace pavix::record
