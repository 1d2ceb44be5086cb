// Whether a translation handed out for a query can be used for it as it is, as msgfmt -c
// would take it for the query's translation: it is not empty (for a query that is not), it begins
// and ends with a line feed where the query does, and it takes every argument of the query, each as
// the query's format reads it. Where gettext reads the format (C, Python, librep, ...:
// placeholder/gettext_format.hpp), as msgfmt compares a translation with its msgid, so "%ld"
// does not take the int of a query's "%d"; elsewhere by the arguments the placeholders name or
// take by their places.
#pragma once

#include <string_view>

#include "placeholder/options.hpp"

namespace pavix::matching {

// `translation` and `query` read with `options`. Throws the engine's errors.
bool fits_query(std::string_view translation, std::string_view query,
                const placeholder::PlaceholderOptions& options);

}  // namespace pavix::matching
