// The libzip functions behind the ZIP layer, opened at the first package read or written
// (see pavix/common/deferred_library.hpp).
#pragma once

#include <zip.h>

#include "pavix/common/deferred_library.hpp"

// The parameter X is a macro applied once to each name, so one list yields both the table declared
// below and its definition in libzip_api.cpp, and the two cannot drift apart. To call another
// libzip function through the table, add its exact C name here, as zip.h declares it:
// DeferredLibrary::address throws for a name the loaded library does not export. Each line but the
// last must end in a backslash, and a // comment inside the list would swallow the entries after
// it, because lines are joined before comments are removed.
#define PAVIX_LIBZIP_FUNCTIONS(X)            \
  X(zip_close)                               \
  X(zip_compression_method_supported)        \
  X(zip_discard)                             \
  X(zip_error_code_system)                   \
  X(zip_error_code_zip)                      \
  X(zip_error_fini)                          \
  X(zip_error_init)                          \
  X(zip_error_set)                           \
  X(zip_error_strerror)                      \
  X(zip_error_system_type)                   \
  X(zip_error_to_data)                       \
  X(zip_fclose)                              \
  X(zip_file_add)                            \
  X(zip_file_extra_field_get)                \
  X(zip_file_extra_field_set)                \
  X(zip_file_extra_fields_count)             \
  X(zip_file_get_comment)                    \
  X(zip_file_get_error)                      \
  X(zip_file_get_external_attributes)        \
  X(zip_file_set_comment)                    \
  X(zip_file_set_external_attributes)        \
  X(zip_file_set_mtime)                      \
  X(zip_fopen_index)                         \
  X(zip_fread)                               \
  X(zip_get_archive_comment)                 \
  X(zip_get_error)                           \
  X(zip_get_name)                            \
  X(zip_get_num_entries)                     \
  X(zip_open_from_source)                    \
  X(zip_register_cancel_callback_with_state) \
  X(zip_set_archive_comment)                 \
  X(zip_set_file_compression)                \
  X(zip_source_buffer)                       \
  X(zip_source_buffer_create)                \
  X(zip_source_file)                         \
  X(zip_source_file_create)                  \
  X(zip_source_filep_create)                 \
  X(zip_source_free)                         \
  X(zip_source_function_create)              \
  X(zip_source_zip)                          \
  X(zip_stat_index)                          \
  X(zip_stat_init)

namespace pavix::zip {

// Pairs with PAVIX_DEFINE_DEFERRED_TABLE in libzip_api.cpp, which repeats these three arguments
// and adds the soname. Keep both in step when renaming; only the source file needs
// PAVIX_LIBZIP_SONAME.
PAVIX_DEFERRED_TABLE(LibzipApi, libzip, PAVIX_LIBZIP_FUNCTIONS)

}  // namespace pavix::zip
