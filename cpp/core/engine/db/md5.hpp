// The MD5 digest, which the server's md5() computes: a load compares its rows with stored ones
// by keys that both sides derive from it.
#pragma once

#include <array>
#include <string_view>

namespace pavix::db {

std::array<unsigned char, 16> md5_digest(std::string_view bytes);

}  // namespace pavix::db
