// How a native exporter asks whether its export was cancelled: a call that throws (an error
// carrying the interpreter's cancellation) when it was, and returns otherwise.
#pragma once

#include <functional>

namespace pavix::exporters {

using CancellationCheck = std::function<void()>;

}  // namespace pavix::exporters
