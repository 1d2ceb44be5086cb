// The inline codes of a unit (Tags) or a target (TargetTags) as a value their record field
// makes on its first read (see record::DeferredValue): the packed native form (see
// unit/packed_tags.hpp) in one small object the collector never sees, which builds the
// finished objects with the data-model classes of the moment it is read.
#pragma once

#include <Python.h>

#include <optional>
#include <string_view>

#include "record_binding/data_model.hpp"
#include "record_binding/deferred_bytes.hpp"
#include "unit/unit_record.hpp"

namespace pavix::nativeformat {

// New references; throw the pending MemoryError when memory runs out. The texts are later
// decoded as `classes` decodes them (a reader that keeps lone surrogates keeps them here too).
PyObject* deferred_tags(const DataModelClasses& classes, const unit::TagsRecord& tags);
PyObject* deferred_target_tags(const DataModelClasses& classes, const unit::TargetTagsRecord& tags);

// The same from codes packed already (unit/packed_tags.hpp), whose bytes are copied.
PyObject* deferred_packed_tags(const DataModelClasses& classes, std::string_view packed);
PyObject* deferred_packed_target_tags(const DataModelClasses& classes, std::string_view packed);
// The same made on a reader's worker (see deferred_bytes_unlocked); null when it cannot be.
PyObject* deferred_packed_tags_unlocked(WorkerChunks& chunks, TextDecoding decoding,
                                        std::string_view packed);

// The attributes of one code as packed with it (a count, then each name and value; see
// unit/packed_tags.hpp), a TieData.attributes value made into its dict on the field's first
// read; the bytes are copied. Throws the pending MemoryError when memory runs out.
PyObject* deferred_attributes(const DataModelClasses& classes, std::string_view packed);

// The inline codes a deferred value of a Data.tags (or TargetData.tags) field holds, unpacked
// without making their objects; none for any other value (made codes, a look-alike) and for
// codes that keep lone surrogates, which only the made objects carry as they were read.
std::optional<unit::TagsRecord> deferred_tags_record(PyObject* value);
std::optional<unit::TargetTagsRecord> deferred_target_tags_record(PyObject* value);

// The same left packed: a view of the bytes `value` holds (valid while it lives), for readers
// that read the codes in place (unit/packed_tags_view.hpp).
std::optional<std::string_view> deferred_tags_bytes(PyObject* value);
std::optional<std::string_view> deferred_target_tags_bytes(PyObject* value);

}  // namespace pavix::nativeformat
