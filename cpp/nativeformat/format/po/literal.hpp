// The PO string literal codec lives in the shared layer, where the core extension's PO
// extractor reaches it too.
#pragma once

#include "pavix/po/literal.hpp"
