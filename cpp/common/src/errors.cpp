// Anchors the error types' vtables in one object file shared by every engine.
#include "pavix/common/errors.hpp"
