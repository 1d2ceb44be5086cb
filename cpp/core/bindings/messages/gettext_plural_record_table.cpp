// The parsed Plural-Forms value of a gettext catalogue.
#include "pavix/py/record.hpp"

namespace {

using pavix::record::RecordTable;

const RecordTable kGettextPlural{
    "pavix.messages.gettext_plural",
    {
        {"GettextPluralRule",
         {{"nplurals", "int"}, {"expression", "str"}, {"_root", "@_Expression"}},
         true},
    }};

const pavix::record::TableRegistration kRegistration(kGettextPlural);

}  // namespace
