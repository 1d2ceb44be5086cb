// Where a worksheet row stands: its `r` attribute, or the row after the one before when it
// has none; a row numbered at or before the one before it is read as the next row. The XLSX
// import and the XLSX regeneration both number rows by this one rule, so a row the sheet XML
// leaves out (as spreadsheet writers leave out empty rows) shifts neither side's unit ids.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pavix::tabular {

// The number (1-based) of the row after row `previous` (0 before the first row). Throws
// pavix::ValueError naming `part` for an `r` that is not a positive decimal, and for a
// number past the sheet's row limit.
std::uint64_t next_xlsx_row_number(std::optional<std::string_view> reference,
                                   std::uint64_t previous, std::string_view part);

}  // namespace pavix::tabular
