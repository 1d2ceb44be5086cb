// Data-model objects from native records: the way every reader and module function hands
// its results to Python. Each object is one vectorcall of its public class with the fields
// that differ from the class's defaults, by keyword, under a keyword-name tuple cached per
// combination of fields; texts become `str` straight from their UTF-8 bytes; no tuple or
// dict is made per call besides the objects' own fields. Omitted fields are the ones the
// classes default (None, UNKNOWN, fresh empty containers and Meta, "" and 0 of TieData),
// which the classes make lazily, so an import of plain units costs no empty container.
//
// Value mapping: an absent optional value is None; pairs become a new dict filled in order
// (a repeated key keeps its first position and takes the last value); a status is the
// TranslationStatus member of its name, absence UNKNOWN; a plural category and a tag kind
// are PluralCategory(name) and TieType(name); `meta` is always a Meta; `targets` is a dict of
// locale to TargetData in record order (a repeated locale as for pairs).
//
// Every builder runs with the interpreter lock held, returns a new reference and throws
// nanobind::python_error with the exception of the first class call or conversion that
// failed; everything built before the failure is released.
#pragma once

#include <Python.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pavix/py/pyref.hpp"
#include "record_binding/data_model.hpp"
#include "record_binding/worker_deferred.hpp"
#include "unit/document_header.hpp"
#include "unit/packed_batch_codes.hpp"
#include "unit/packed_tags_view.hpp"
#include "unit/unit_record.hpp"

namespace pavix::nativeformat {

// A unit as readers hand it out: its id as a `str` and its Data. An id equal to the unit's
// source or target (the PO reader names most units by their msgid) shares that text's `str`.
struct IdentifiedData {
  py::Ref id;
  py::Ref data;
};
// Where a unit's codes are when a reader packed them apart from its record (a batch's
// PackedBatchCodes and the unit's position in it): the record then holds none.
// With `made`, the deferred values a worker made for the batch's units, which the unit's
// record takes over in place of making its own.
class PackedUnitCodes {
 public:
  PackedUnitCodes() = default;
  PackedUnitCodes(const unit::PackedBatchCodes* codes, std::size_t unit,
                  const WorkerDeferred* made = nullptr)
      : codes_(codes), made_(made), unit_(unit) {}
  std::optional<std::string_view> tags() const {
    return codes_ ? codes_->tags(unit_) : std::nullopt;
  }
  std::optional<std::string_view> target_tags(std::size_t target) const {
    return codes_ ? codes_->target_tags(unit_, target) : std::nullopt;
  }
  PyObject* take_made_tags() const { return made_ ? made_->take_tags(unit_) : nullptr; }
  PyObject* take_made_extensions() const { return made_ ? made_->take_extensions(unit_) : nullptr; }
  PyObject* take_made_source() const { return made_ ? made_->take_source(unit_) : nullptr; }
  PyObject* take_made_target() const { return made_ ? made_->take_target(unit_) : nullptr; }

 private:
  const unit::PackedBatchCodes* codes_ = nullptr;
  const WorkerDeferred* made_ = nullptr;
  std::size_t unit_ = 0;
};

// Data with source, target, targets, plural, tags, meta, status, comments, previous_context,
// next_context, extensions; the codes taken from `packed` where it has them.
PyObject* build_data_object(const DataModelClasses& classes, const UnitRecord& record,
                            const PackedUnitCodes& packed = {});

IdentifiedData build_identified_data(const DataModelClasses& classes, const std::string& id,
                                     const UnitRecord& record, const PackedUnitCodes& packed = {});

// BaseStructure with every field (source_locale, target_locale, data, target_locales,
// format_version, export_origin, export_timestamp, source_language, target_language,
// target_languages, extensions), `data` being the caller's dict of unit id to Data
// (borrowed).
PyObject* build_document_object(const DataModelClasses& classes, const DocumentHeader& header,
                                PyObject* data);

// A new dict of `pairs` as every builder makes a record's extensions.
PyObject* build_pairs_dict(const DataModelClasses& classes, const StringPairs& pairs);

// Tags and TargetTags with their tag maps and part lists. The Data and TargetData builders
// leave them packed in the record, made on the field's first read (record_binding/deferred_tags).
PyObject* build_tags_object(const DataModelClasses& classes, const TagsRecord& tags);
PyObject* build_target_tags_object(const DataModelClasses& classes, const TargetTagsRecord& tags);
// The same from codes read in place from their packed form.
PyObject* build_tags_object(const DataModelClasses& classes, const unit::PackedTagsView& tags);
PyObject* build_target_tags_object(const DataModelClasses& classes,
                                   const unit::PackedTargetTagsView& tags);
// The same from packed bytes (unit/packed_tags.hpp) in one pass: each code and part is made
// as it is read, the bytes never looked through first. Bytes pack_tags (pack_target_tags) did
// not make throw std::runtime_error, with everything made so far released.
PyObject* build_tags_from_packed(const DataModelClasses& classes, std::string_view packed);
PyObject* build_target_tags_from_packed(const DataModelClasses& classes, std::string_view packed);

// The dict of a code's own attributes from their packed bytes (a count, then each name and
// value), the names and values as shared `str` objects; bytes pack_tags did not make throw
// std::runtime_error.
PyObject* build_attributes_from_packed(const DataModelClasses& classes, std::string_view packed);

// Dict of key to TieData (id, type, attributes, attribute_data, position, order, pair_id,
// original_name, original_text).
PyObject* build_tag_map(const DataModelClasses& classes, const TagMap& tag_map);
PyObject* build_tag_map(const DataModelClasses& classes, const unit::PackedTagMap& tag_map);

// List of TextPart(value) and CodePart(ref).
PyObject* build_parts_list(const DataModelClasses& classes, const SegmentParts& parts);
PyObject* build_parts_list(const DataModelClasses& classes, const unit::PackedParts& parts);

PyObject* build_plural_object(const DataModelClasses& classes, const PluralRecord& plural);
PyObject* build_meta_object(const DataModelClasses& classes, const MetaRecord& meta);
PyObject* build_comments_list(const DataModelClasses& classes, const CommentRecords& comments);
PyObject* build_adjacent_context_object(const DataModelClasses& classes,
                                        const AdjacentContextRecord& context);

// A new dict filled in pair order; a repeated key keeps its first position, the last value.
PyObject* string_pairs_to_pydict(const StringPairs& pairs);

// A new tuple of str in list order.
PyObject* text_list_to_tuple(const std::vector<std::string>& texts);

}  // namespace pavix::nativeformat
