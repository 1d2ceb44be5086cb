// The extensions of a unit (Data.extensions) as a value the field makes on its first read (see
// record_binding/deferred_bytes.hpp): the pairs packed (unit/packed_pairs.hpp), made into the
// dict the eager road gives only when a caller reads it, so an import whose callers read only
// texts builds no dict per unit.
#pragma once

#include <Python.h>

#include <optional>
#include <string>
#include <string_view>

#include "record_binding/data_model.hpp"
#include "record_binding/deferred_bytes.hpp"
#include "unit/unit_record.hpp"

namespace pavix::nativeformat {

// A new reference, or null (nothing set) when a text is too long to pack: the caller builds
// the dict now. Throws the pending MemoryError when memory runs out.
PyObject* deferred_extensions(const DataModelClasses& classes, const unit::StringPairs& pairs);

// The same made on a reader's worker (see deferred_bytes_unlocked), packed in `buffer`; null
// when a text is too long to pack or the value cannot be made there.
PyObject* deferred_extensions_unlocked(WorkerChunks& chunks, TextDecoding decoding,
                                       const unit::StringPairs& pairs, std::string& buffer);

// The pairs a deferred value of Data.extensions holds, unpacked without making the dict; none
// for any other value and for pairs that keep lone surrogates (see deferred_bytes_of).
std::optional<unit::StringPairs> deferred_extensions_pairs(PyObject* value);

// The value of the pair named `key` such a value holds, viewed in it (valid while it lives):
// an outer none when `value` is no such value, an inner none when no pair has the key.
std::optional<std::optional<std::string_view>> deferred_extension_value(PyObject* value,
                                                                        std::string_view key);

}  // namespace pavix::nativeformat
