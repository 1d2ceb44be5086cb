// The I/O error value of the unit-id registry and its result type. Errors are returned,
// never thrown: a reader or writer turns them into its own diagnostic or error.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace pavix::unit_ids {

enum class IoErrorKind : std::uint8_t {
  os,              // a failed system call; `os_error` holds its errno
  invalid_data,    // the registry's own failures (its messages below)
  invalid_input,   // a size the operating system cannot represent
  unexpected_eof,  // a read of a temporary file ended early
};

struct IoError {
  IoErrorKind kind = IoErrorKind::invalid_data;
  int os_error = 0;     // errno when `kind` is `os`, else 0
  std::string message;  // the registry's own text when `kind` is not `os`

  static IoError from_errno(int error_number) { return {IoErrorKind::os, error_number, {}}; }
  static IoError invalid_data(std::string text) {
    return {IoErrorKind::invalid_data, 0, std::move(text)};
  }

  // The error's text: the registry's message, or for a system error the system's
  // description followed by " (os error N)".
  std::string text() const;

  friend bool operator==(const IoError&, const IoError&) = default;
};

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
