// The records of the document model. Field names, order and defaults are read by the
// native readers and writers too, so they change only together with them.
#include "pavix/py/record.hpp"

namespace {

using pavix::record::FieldDecl;
using pavix::record::RecordTable;

// The two documents share their metadata; only the third field, the units, differs.
std::vector<FieldDecl> document_fields(FieldDecl units) {
  return {{"source_locale", "str"},
          {"target_locale", "str | None"},
          units,
          {"target_locales", "tuple", "()"},
          {"format_version", "str", "'0.1'"},
          {"export_origin", "str", "''"},
          {"export_timestamp", "str", "''"},
          {"source_language", "str | None", "None"},
          {"target_language", "str | None", "None"},
          {"target_languages", "tuple", "()"},
          {"extensions", "dict", "{}"}};
}

const RecordTable kStructure{
    "pavix.data.structure",
    {
        {"Plural",
         {{"variant", "str"},
          {"count", "int | None", "None"},
          {"category", "@PluralCategory | None", "None"},
          {"extensions", "dict", "{}"}}},
        {"Meta",
         {{"usage_count", "int | None", "None"},
          {"last_used", "str | None", "None"},
          {"first_used", "str | None", "None"},
          {"created", "str | None", "None"},
          {"updated", "str | None", "None"},
          {"max_length", "int | None", "None"},
          {"min_length", "int | None", "None"},
          {"extensions", "dict", "{}"}}},
        {"Origin",
         {{"system", "str | None", "None"},
          {"project", "str | None", "None"},
          {"creator_id", "str | None", "None"},
          {"extensions", "dict", "{}"}}},
        {"Comment",
         {{"context", "str"},
          {"timestamp", "str | None", "None"},
          {"origin", "@Origin | None", "None"},
          {"context_key", "str | None", "None"},
          {"extensions", "dict", "{}"}}},
        {"TextPart", {{"value", "str"}}},
        {"CodePart", {{"ref", "str"}}},
        {"Tags",
         {{"source_tag_map", "dict", "{}"},
          {"target_tag_map", "dict", "{}"},
          {"source_parts", "list", "[]"},
          {"target_parts", "list", "[]"}}},
        {"TargetTags", {{"tag_map", "dict", "{}"}, {"parts", "list", "[]"}}},
        {"TargetData",
         {{"text", "str | None", "None"},
          {"status", "@TranslationStatus", "TranslationStatus.UNKNOWN"},
          {"tags", "@TargetTags | None", "None"},
          {"plural", "@Plural | None", "None"},
          {"meta", "@Meta", "new Meta"},
          {"comments", "list", "[]"},
          {"extensions", "dict", "{}"}}},
        {"AdjacentContext",
         {{"unit_id", "str | None", "None"},
          {"source", "str | None", "None"},
          {"target", "str | None", "None"},
          {"extensions", "dict", "{}"}}},
        {"Data",
         {{"source", "str"},
          {"target", "str | None", "None"},
          {"targets", "dict", "{}"},
          {"plural", "@Plural | None", "None"},
          {"tags", "@Tags | None", "None"},
          {"meta", "@Meta", "new Meta"},
          {"status", "@TranslationStatus", "TranslationStatus.UNKNOWN"},
          {"comments", "list", "[]"},
          {"previous_context", "@AdjacentContext | None", "None"},
          {"next_context", "@AdjacentContext | None", "None"},
          {"extensions", "dict", "{}"}}},
        {"BaseStructure", document_fields({"data", "dict"})},
        {"StreamingStructure", document_fields({"items", "any"})},
        {"ConversionStats",
         {{"units_read", "int"},
          {"units_written", "int"},
          {"input_bytes", "int"},
          {"output_bytes", "int"},
          {"seconds", "float"}}},
    }};

const pavix::record::TableRegistration kRegistration(kStructure);

}  // namespace
