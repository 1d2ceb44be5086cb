// The unit ids a reader hands out, in the order it meets them: a repeated id gets the
// reader's "#N" suffix, so a rewrite keys its records exactly as the import keyed them.
#pragma once

#include <string>
#include <string_view>

#include "unit_ids/registry.hpp"

namespace pavix::regen {

class ReaderUnitIds {
 public:
  // Registers `candidate`; false when it was registered before. Throws pavix::OSError.
  bool claim(std::string_view candidate);
  // `candidate`, or its first free "#N" form; registered. Throws pavix::OSError.
  std::string unique(std::string candidate);

 private:
  unit_ids::UnitIdRegistry registry_;
};

}  // namespace pavix::regen
