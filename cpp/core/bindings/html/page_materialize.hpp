// The whole page as a document's unit map, as collecting the projected pairs of a
// PageUnitStream over it makes it, without a Python step per unit: the units come from the
// pass a batch at a time and are projected, built and merged by the importers' UnitMapBuilder.
#pragma once

#include <nanobind/nanobind.h>

namespace pavix::html::binding {

// `extractor`: the HtmlExtractor (its path or stream, its locales; the page's languages are
// written to it as the pass learns them); `options`: a ProjectionOptions; `native_syntax`:
// the reader's markup; `bar`: None or an object with update(n), advanced by each batch. A
// page read from a file is parsed and projected on a worker thread, a batch ahead of the one
// being built. A failure of the page or of a unit is raised after the units before it; the
// pass's spool is removed however the call ends.
nanobind::object materialize_page(nanobind::object extractor, nanobind::handle options,
                                  nanobind::handle native_syntax, nanobind::handle bar);

}  // namespace pavix::html::binding
