// The I/O error value of the unit-id registry and its result type. Errors are returned,
// never thrown: a reader or writer turns them into its own diagnostic or error. The value is
// the format engines' one I/O error; the registry's own failures are of the kind `other` and
// carry their text.
#pragma once

#include <string>
#include <utility>
#include <variant>

#include "failure/io_error.hpp"

namespace pavix::unit_ids {

using failure::IoError;
using failure::IoErrorKind;

// One of the registry's own failures (the messages below, a short read, a size the operating
// system cannot represent).
inline IoError registry_error(std::string text) {
  return IoError::own(IoErrorKind::other, std::move(text));
}

// The registry's own messages.
inline constexpr const char* kUnavailableMessage =
    "unit ID registry is unavailable after an I/O failure";
inline constexpr const char* kDiskUnavailableMessage =
    "unit ID registry disk table is unavailable after an I/O failure";
inline constexpr const char* kDiskInitMessage =
    "unit ID registry failed to initialize its disk table";
inline constexpr const char* kSizeOverflowMessage = "unit ID registry size overflow";
inline constexpr const char* kNoVacantSlotMessage = "unit ID registry table has no vacant slot";
inline constexpr const char* kNotRegisteredMessage = "unit ID is not registered";
inline constexpr const char* kSuffixOverflowMessage = "unit ID suffix counter overflow";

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
