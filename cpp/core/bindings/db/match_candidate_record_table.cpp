// One row of a match statement: the candidate's fields, then the keyset values of its page.
#include "pavix/py/record.hpp"

namespace pavix::record {
namespace {

// The nine fields from id to kind have no default, so a row must supply them; the six after them
// may be left out, and page_usage_count then reads 0 and po_flags None. Both neighbour texts are
// plain kStr, so a missing neighbour is not declared as None; only po_flags is wrapped in or_none.
const RecordTable kMatchCandidate{
    "pavix.db.operations",
    {
        mutable_record("_MatchCandidateRow",
                       {
                           field("id", kStr),
                           field("unit_key", kStr),
                           field("source_text", kStr),
                           field("target_text", kStr),
                           field("status", kStr),
                           field("previous_source", kStr),
                           field("next_source", kStr),
                           field("score", kFloat),
                           field("kind", kStr),
                           field("source_match_text", kStr, defaults_to_text("")),
                           field("placeholder_signature", kStr, defaults_to_text("")),
                           field("page_usage_count", kInt, defaults_to_integer(0)),
                           field("page_updated_at", kAnything, defaults_to_none()),
                           field("page_case_rank", kInt, defaults_to_integer(0)),
                           field("po_flags", or_none(kStr), defaults_to_none()),
                       }),
    }};

// Must stay below the table: namespace-scope objects in one source file are initialized in
// definition order, so kMatchCandidate is complete when this constructor receives it.
const TableRegistration kRegistration(kMatchCandidate);

}  // namespace
}  // namespace pavix::record
