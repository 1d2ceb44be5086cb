// Compact JSON text for the JSONL unit stream: strings escaped exactly as the interpreter's
// JSON encoder does without ASCII escaping, so each line reads back with any JSON parser.
#pragma once

#include "pavix/text/json_string.hpp"

namespace pavix::io {

using text::append_json_string;

}  // namespace pavix::io
