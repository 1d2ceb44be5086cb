/*
 * Defines the table libzip_api.hpp declares, adding the library's soname.
 */
#include "pavix/zip/libzip_api.hpp"

namespace pavix::zip {

PAVIX_DEFINE_DEFERRED_TABLE(LibzipApi, libzip, PAVIX_LIBZIP_FUNCTIONS, PAVIX_LIBZIP_SONAME)

}  // namespace pavix::zip
