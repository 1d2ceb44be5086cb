// materialize_interchange: a whole TMX or XLIFF file as a BaseStructure in one call. The
// file is read in batches of 2048 records: each batch after the first is read, made into unit
// records and projected (its codes packed) on a worker thread while the caller builds the Data
// objects of the batch before it with the interpreter lock. Returns None for a file the
// package's own readers must read (a complex unit no record can hold, an XLIFF file of several
// target languages, a failing unit while tags are to be rendered).
#pragma once

#include <nanobind/nanobind.h>

namespace pavix::nativeformat {

// `projection`: a ProjectionOptions or None (nothing projected); `bar`: None or an object
// with update(n), advanced by the units of each batch built.
nanobind::object materialize_interchange(nanobind::handle path, nanobind::handle format_name,
                                         nanobind::handle source_language,
                                         nanobind::handle target_language, nanobind::handle domain,
                                         nanobind::handle mode, nanobind::handle projection,
                                         nanobind::handle bar);

}  // namespace pavix::nativeformat
