// The records of the document model. Field names, order and defaults are read by the
// native readers and writers too, so they change only together with them.
#include "pavix/py/record.hpp"

namespace pavix::record {
namespace {

// The two documents share their metadata; only the third field, the units, differs.
std::vector<FieldDecl> document_fields(FieldDecl units) {
  // The first three fields have no default and must be given, though target_locale accepts None:
  // being allowed to be None and being allowed to be left out are separate properties. The caller
  // supplies the whole declaration of the third field, so its name and its check can both differ:
  // "data" must be a dict, while "items" takes anything, which lets it be an iterator. An unset
  // export_origin is an empty text but an unset source_language is None, so code reading them has
  // to test for different values. A field added here appears in both documents.
  return {
      field("source_locale", kStr),
      field("target_locale", or_none(kStr)),
      units,
      field("target_locales", kTuple, defaults_to_empty_tuple()),
      field("format_version", kStr, defaults_to_text("0.1")),
      field("export_origin", kStr, defaults_to_text("")),
      field("export_timestamp", kStr, defaults_to_text("")),
      field("source_language", or_none(kStr), defaults_to_none()),
      field("target_language", or_none(kStr), defaults_to_none()),
      field("target_languages", kTuple, defaults_to_empty_tuple()),
      field("extensions", kDict, defaults_to_empty_dict()),
  };
}

// Within this table, each record named by exactly() or defaults_to_new() is declared above the
// record that uses it, as Origin is above Comment and AdjacentContext above Data; keep to that
// when adding one. PluralCategory and TranslationStatus are named only as text and are not
// declared here. A field without a default must be given: Data needs just its source, and then has
// None as target and an empty dict of targets, while ConversionStats needs all five of its values.
// Containers and Meta use the defaults_to_empty and defaults_to_new forms rather than a value
// written in the table.
const RecordTable kStructure{
    "pavix.data.structure",
    {
        mutable_record(
            "Plural",
            {
                field("variant", kStr),
                field("count", or_none(kInt), defaults_to_none()),
                field("category", or_none(exactly("PluralCategory")), defaults_to_none()),
                field("extensions", kDict, defaults_to_empty_dict()),
            }),
        mutable_record("Meta",
                       {
                           field("usage_count", or_none(kInt), defaults_to_none()),
                           field("last_used", or_none(kStr), defaults_to_none()),
                           field("first_used", or_none(kStr), defaults_to_none()),
                           field("created", or_none(kStr), defaults_to_none()),
                           field("updated", or_none(kStr), defaults_to_none()),
                           field("max_length", or_none(kInt), defaults_to_none()),
                           field("min_length", or_none(kInt), defaults_to_none()),
                           field("extensions", kDict, defaults_to_empty_dict()),
                       }),
        mutable_record("Origin",
                       {
                           field("system", or_none(kStr), defaults_to_none()),
                           field("project", or_none(kStr), defaults_to_none()),
                           field("creator_id", or_none(kStr), defaults_to_none()),
                           field("extensions", kDict, defaults_to_empty_dict()),
                       }),
        mutable_record("Comment",
                       {
                           field("context", kStr),
                           field("timestamp", or_none(kStr), defaults_to_none()),
                           field("origin", or_none(exactly("Origin")), defaults_to_none()),
                           field("context_key", or_none(kStr), defaults_to_none()),
                           field("extensions", kDict, defaults_to_empty_dict()),
                       }),
        mutable_record("TextPart",
                       {
                           field("value", kStr),
                       }),
        mutable_record("CodePart",
                       {
                           field("ref", kStr),
                       }),
        mutable_record("Tags",
                       {
                           field("source_tag_map", kDict, defaults_to_empty_dict()),
                           field("target_tag_map", kDict, defaults_to_empty_dict()),
                           field("source_parts", kList, defaults_to_empty_list()),
                           field("target_parts", kList, defaults_to_empty_list()),
                       }),
        mutable_record("TargetTags",
                       {
                           field("tag_map", kDict, defaults_to_empty_dict()),
                           field("parts", kList, defaults_to_empty_list()),
                       }),
        mutable_record("TargetData",
                       {
                           field("text", or_none(kStr), defaults_to_none()),
                           field("status", exactly("TranslationStatus"),
                                 defaults_to_value_named("TranslationStatus.UNKNOWN")),
                           // Native readers leave a target's inline codes packed until read.
                           made_on_first_read(
                               field("tags", or_none(exactly("TargetTags")), defaults_to_none())),
                           field("plural", or_none(exactly("Plural")), defaults_to_none()),
                           field("meta", exactly("Meta"), defaults_to_new("Meta")),
                           field("comments", kList, defaults_to_empty_list()),
                           field("extensions", kDict, defaults_to_empty_dict()),
                       }),
        mutable_record("AdjacentContext",
                       {
                           field("unit_id", or_none(kStr), defaults_to_none()),
                           field("source", or_none(kStr), defaults_to_none()),
                           field("target", or_none(kStr), defaults_to_none()),
                           field("extensions", kDict, defaults_to_empty_dict()),
                       }),
        mutable_record(
            "Data",
            {
                // Native readers leave a unit's texts as read until they are read.
                made_on_first_read(field("source", kStr)),
                made_on_first_read(field("target", or_none(kStr), defaults_to_none())),
                field("targets", kDict, defaults_to_empty_dict()),
                field("plural", or_none(exactly("Plural")), defaults_to_none()),
                // Native readers leave a unit's inline codes packed until read.
                made_on_first_read(field("tags", or_none(exactly("Tags")), defaults_to_none())),
                field("meta", exactly("Meta"), defaults_to_new("Meta")),
                field("status", exactly("TranslationStatus"),
                      defaults_to_value_named("TranslationStatus.UNKNOWN")),
                field("comments", kList, defaults_to_empty_list()),
                field("previous_context", or_none(exactly("AdjacentContext")), defaults_to_none()),
                field("next_context", or_none(exactly("AdjacentContext")), defaults_to_none()),
                // Native readers leave a unit's extensions packed until read.
                made_on_first_read(field("extensions", kDict, defaults_to_empty_dict())),
            }),
        // A document notes the files it was read from (see with_note).
        with_note(mutable_record("BaseStructure", document_fields(field("data", kDict)))),
        with_note(mutable_record("StreamingStructure", document_fields(field("items", kAnything)))),
        mutable_record("ConversionStats",
                       {
                           field("units_read", kInt),
                           field("units_written", kInt),
                           field("input_bytes", kInt),
                           field("output_bytes", kInt),
                           field("seconds", kFloat),
                       }),
    }};

// Nothing in this file refers to this object again; it exists for what its constructor does with
// the table while static objects are being initialised. It must stay below kStructure, because
// objects at namespace scope in one source file are initialised in the order of their definitions,
// and above it the constructor would be handed a table not yet built. The table has static
// storage, so its address stays valid for the rest of the run. A linker takes an object out of a
// static archive only when some symbol in it is needed, and this file offers none, so it has to be
// linked in directly.
const TableRegistration kRegistration(kStructure);

}  // namespace
}  // namespace pavix::record
