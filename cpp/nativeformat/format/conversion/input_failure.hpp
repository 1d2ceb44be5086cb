// The failure of a conversion's input reader, with where in the input it arose, so that the
// binding can tell the file, byte and unit beside the reader's own message.
#pragma once

#include <exception>
#include <string>
#include <utility>

#include "tmx_xliff/record_reader.hpp"

namespace pavix::conversion {

struct InputFailure {
  std::exception_ptr error;  // the reader's exception, raised unchanged
  std::string where;         // "at byte N, in translation unit 'id'"
};

// Throws the failure of `batch`, if it has one.
inline void throw_if_failed(tmx_xliff::RecordBatch& batch) {
  if (batch.error) throw InputFailure{batch.error, std::move(batch.error_location)};
}

}  // namespace pavix::conversion
