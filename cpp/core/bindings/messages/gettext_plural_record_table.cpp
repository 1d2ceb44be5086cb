// The parsed Plural-Forms value of a gettext catalogue.
#include "pavix/py/record.hpp"

namespace pavix::record {
namespace {

// The rule keeps the expression's text beside its parsed tree; `_root` is declared with the bound
// class _Expression, not a plain str.
const RecordTable kGettextPlural{"pavix.messages.gettext_plural",
                                 {
                                     frozen_record("GettextPluralRule",
                                                   {
                                                       field("nplurals", kInt),
                                                       field("expression", kStr),
                                                       field("_root", exactly("_Expression")),
                                                   }),
                                 }};

// Registers the table during static initialisation. It must stay below kGettextPlural, since
// objects in one file are initialised in the order they are defined.
const TableRegistration kRegistration(kGettextPlural);

}  // namespace
}  // namespace pavix::record
