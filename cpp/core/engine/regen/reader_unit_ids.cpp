#include "regen/reader_unit_ids.hpp"

#include <utility>

#include "pavix/common/errors.hpp"

namespace pavix::regen {

bool ReaderUnitIds::claim(std::string_view candidate) {
  auto registered = registry_.register_unit_id(candidate, 2);
  if (!registered.ok())
    throw OSError(registered.error().error_number.value_or(0), registered.error().text());
  return !registered.value().already_present;
}

std::string ReaderUnitIds::unique(std::string candidate) {
  auto id = unit_ids::unique_unit_id(registry_, std::move(candidate));
  if (!id.ok()) throw OSError(id.error().error_number.value_or(0), id.error().text());
  return std::move(id.value());
}

}  // namespace pavix::regen
