// The I/O error value of the unit-id registry and its result type. Errors are returned,
// never thrown: a reader or writer turns them into its own diagnostic or error. The value is
// the format engines' one I/O error; the registry's own failures are of the kind `other` and
// carry the text of their row.
#pragma once

#include <utility>
#include <variant>

#include "failure/io_error.hpp"
#include "pavix/common/error_table.hpp"

namespace pavix::unit_ids {

using failure::IoError;
using failure::IoErrorKind;

// One of the registry's own failures (an unusable table, a short read, a size the operating
// system cannot represent): a row of the error table.
inline IoError registry_error(ErrorCode code) {
  return IoError::own(IoErrorKind::other, code);
}

// A value or the I/O error that prevented it.
template <class T>
class IoResult {
 public:
  IoResult(T value) : state_(std::move(value)) {}
  IoResult(IoError error) : state_(std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  const T& value() const { return std::get<0>(state_); }
  T& value() { return std::get<0>(state_); }
  const IoError& error() const { return std::get<1>(state_); }
  IoError& error() { return std::get<1>(state_); }

 private:
  std::variant<T, IoError> state_;
};

}  // namespace pavix::unit_ids
