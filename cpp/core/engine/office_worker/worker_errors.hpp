// The office worker client's errors as the engines raise them: named errors of
// pavix.office.errors.
#pragma once

#include <string>

#include "pavix/common/errors.hpp"

namespace pavix::office_worker {

inline NamedError protocol_error(const std::string& message) {
  return NamedError("pavix.office.errors", "OfficeProtocolError", message);
}

// The worker's output ended inside a frame; `said` holds the last bytes of its error stream,
// which the binding decodes (invalid sequences replaced) into the OfficeWorkerError message.
struct WorkerEnded {
  std::string said;
};

inline NamedError worker_error(const std::string& message) {
  return NamedError("pavix.office.errors", "OfficeWorkerError", message);
}

}  // namespace pavix::office_worker
