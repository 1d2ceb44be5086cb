// The records of pavix.tabular: a column choice, the import and export options, and the
// resolved layout of one sheet. All are immutable values compared by their fields.
#include "pavix/py/record.hpp"

namespace pavix::record {
namespace {

// Field names are a contract with code that reads these records by attribute: UnitBuilder takes
// id_column, status_column, comment_column, source_column, target_columns and extra_columns from a
// ResolvedTabularLayout, so a rename here must be made there too. ResolvedTabularLayout gives no
// field a default, so its maker has to supply each one, whereas the other three records can be
// built with no arguments. A bare ColumnSelector, for example, has mode ColumnSelectorMode.AUTO,
// an empty name and index -1, and TabularImportOptions starts its four selectors that way.
const RecordTable kTabular{
    "pavix.tabular",
    {
        frozen_record("ColumnSelector",
                      {
                          field("mode", exactly("ColumnSelectorMode"),
                                defaults_to_value_named("ColumnSelectorMode.AUTO")),
                          field("name", kStr, defaults_to_text("")),
                          field("index", kInt, defaults_to_integer(-1)),
                      }),
        frozen_record(
            "TabularImportOptions",
            {
                field("header_mode", exactly("HeaderMode"),
                      defaults_to_value_named("HeaderMode.AUTO")),
                field("include_header_as_data", kBool, defaults_to(false)),
                field("source_column", exactly("ColumnSelector"),
                      defaults_to_new("ColumnSelector")),
                field("target_columns", kDict, defaults_to_empty_dict()),
                field("id_column", exactly("ColumnSelector"), defaults_to_new("ColumnSelector")),
                field("status_column", exactly("ColumnSelector"),
                      defaults_to_new("ColumnSelector")),
                field("comment_column", exactly("ColumnSelector"),
                      defaults_to_new("ColumnSelector")),
                field("sheet_name", kStr, defaults_to_text("")),
                field("sheet_index", kInt, defaults_to_integer(0)),
                field("preserve_extra_columns", kBool, defaults_to(true)),
                field("strict_language_headers", kBool, defaults_to(true)),
            }),
        frozen_record("ResolvedTabularLayout",
                      {
                          field("has_header", kBool),
                          field("include_header_as_data", kBool),
                          field("source_column", kInt),
                          field("target_columns", kDict),
                          field("id_column", kInt),
                          field("status_column", kInt),
                          field("comment_column", kInt),
                          field("extra_columns", kDict),
                          field("source_locale", kStr),
                          field("target_locale", or_none(kStr)),
                          field("target_locales", kTuple),
                          field("source_language", or_none(kStr)),
                          field("target_language", or_none(kStr)),
                          field("target_languages", kTuple),
                      }),
        frozen_record("TabularExportOptions",
                      {
                          field("header_style", exactly("ExportHeaderStyle"),
                                defaults_to_value_named("ExportHeaderStyle.GENERIC")),
                          field("write_header", kBool, defaults_to(true)),
                          field("source_column_name", kStr, defaults_to_text("")),
                          field("target_column_name", kStr, defaults_to_text("")),
                          field("include_id", kBool, defaults_to(true)),
                          field("include_status", kBool, defaults_to(true)),
                          field("include_comment", kBool, defaults_to(true)),
                          field("include_target", kBool, defaults_to(true)),
                          field("column_order", kTuple, defaults_to_empty_tuple()),
                      }),
    }};

// Constructing this object at static initialisation is what hands the table over; nothing else
// here refers to kTabular, which has internal linkage. It must stay below kTabular, because
// objects of one translation unit are initialised from top to bottom and the constructor takes the
// finished table. A new record belongs inside the list above and needs no registration of its own.
const TableRegistration kRegistration(kTabular);

}  // namespace
}  // namespace pavix::record
