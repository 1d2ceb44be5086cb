/*
 * Both calls work on one registry, so an id registered through either counts as taken for the
 * other; a registry failure leaves as a thrown I/O error.
 */
#include "regen/reader_unit_ids.hpp"

#include <utility>

#include "pavix/common/errors.hpp"

namespace pavix::regen {

bool ReaderUnitIds::claim(std::string_view candidate) {
  auto registered = registry_.register_unit_id(candidate, 2);
  if (!registered.ok()) failure::throw_io_error(registered.error());
  return !registered.value().already_present;
}

std::string ReaderUnitIds::unique(std::string candidate) {
  auto id = unit_ids::unique_unit_id(registry_, std::move(candidate));
  if (!id.ok()) failure::throw_io_error(id.error());
  return std::move(id.value());
}

}  // namespace pavix::regen
