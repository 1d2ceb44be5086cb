// The libxlsxwriter functions of the XLSX writer, opened at the first workbook written (see
// pavix/common/deferred_library.hpp).
#pragma once

#include <xlsxwriter.h>

#include "pavix/common/deferred_library.hpp"

#define PAVIX_XLSXWRITER_FUNCTIONS(X) \
  X(lxw_strerror)                     \
  X(lxw_workbook_free)                \
  X(lxw_worksheet_write_single_row)   \
  X(workbook_add_worksheet)           \
  X(workbook_new_opt)                 \
  X(worksheet_write_string)

namespace pavix::exporters {

PAVIX_DEFERRED_TABLE(XlsxwriterApi, xlsxwriter, PAVIX_XLSXWRITER_FUNCTIONS)

}  // namespace pavix::exporters
