/*
 * Defines the deferred function table from the list in the header.
 */
#include "exporters/xlsxwriter_api.hpp"

namespace pavix::exporters {

PAVIX_DEFINE_DEFERRED_TABLE(XlsxwriterApi, xlsxwriter, PAVIX_XLSXWRITER_FUNCTIONS,
                            PAVIX_XLSXWRITER_SONAME)

}  // namespace pavix::exporters
