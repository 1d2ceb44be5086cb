// One entry of a PO catalogue as the tokenizer hands it out: built by keyword, no attributes
// besides its fields.
#include "pavix/py/record.hpp"

namespace pavix::record {
namespace {

// header_metadata reads msgstr as field 4, so inserting or moving a field ahead of it would make
// that function parse the wrong text. Names must also agree with the keyword list in entry_record,
// which passes the thirteen fields by name. Every field has a default, so a record can be made
// from a subset of them.
const RecordTable kStream{
    "pavix.parsers.po.stream",
    {
        mutable_record("PoEntryRecord",
                       {
                           field("obsolete", kInt, defaults_to_integer(0)),
                           field("msgctxt", or_none(kStr), defaults_to_none()),
                           field("msgid", kStr, defaults_to_text("")),
                           field("msgid_plural", kStr, defaults_to_text("")),
                           field("msgstr", kStr, defaults_to_text("")),
                           field("msgstr_plural", kDict, defaults_to_empty_dict()),
                           field("flags", kList, defaults_to_empty_list()),
                           field("comment", kStr, defaults_to_text("")),
                           field("tcomment", kStr, defaults_to_text("")),
                           field("comment_lines", kList, defaults_to_empty_list()),
                           field("tcomment_lines", kList, defaults_to_empty_list()),
                           field("occurrences", kList, defaults_to_empty_list()),
                           field("previous", kList, defaults_to_empty_list()),
                       }),
    }};

// Takes the table by name, so it has to follow the definition of kStream to see it initialized.
const TableRegistration kRegistration(kStream);

}  // namespace
}  // namespace pavix::record
