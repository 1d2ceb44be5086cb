// The switches of an extraction call (which projection steps run and into which markup), read
// and checked once at the call, before any unit is read.
#pragma once

#include <nanobind/nanobind.h>

#include "types/inline_content.hpp"

namespace pavix::parsers::bindings {

namespace nb = nanobind;
using pavix::types::TagSyntax;
using pavix::types::UnsupportedPolicy;

// How units are rendered when their inline codes become markup.
struct Rendering {
  TagSyntax syntax = TagSyntax::Native;         // the markup asked for
  TagSyntax native_syntax = TagSyntax::Native;  // the reader's markup, also what "native" means
  UnsupportedPolicy policy = UnsupportedPolicy::Error;
};

// A ProjectionOptions record of pavix._reading.projection read for one pass, with the reader's
// own markup as `native_syntax`.
struct Projection {
  bool include_tags = false;
  Rendering rendering;
  bool runtime_placeholders = true;
  bool inline_placeholders = true;
  nb::object placeholder_syntaxes;  // as the caller gave them
};

// TypeError naming the record for anything but a ProjectionOptions; the fields are checked
// as the keywords they came from.
Projection read_projection(nb::handle options, nb::handle native_syntax);

// `value` is exactly True or False; anything else raises the package's TypeError naming bool.
bool expect_bool(nb::handle value);

// The markup and policy, each exactly a member of its public enumeration (TypeError naming
// the enumeration otherwise), checked in argument order.
Rendering read_rendering(nb::handle syntax, nb::handle native_syntax, nb::handle policy);

}  // namespace pavix::parsers::bindings
