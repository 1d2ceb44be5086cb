/*
 * Works out a worksheet row's number from its reference and the number of the row before.
 */
#include "tabular/xlsx_row_number.hpp"

#include <charconv>
#include <string>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "tabular/limits.hpp"

namespace pavix::tabular {

std::uint64_t next_xlsx_row_number(std::optional<std::string_view> reference,
                                   std::uint64_t previous, std::string_view part) {
  std::uint64_t number = previous + 1;
  if (reference) {
    std::uint64_t parsed = 0;
    const char* text = reference->data();
    const auto [end, error] = std::from_chars(text, text + reference->size(), parsed);
    // The whole reference must be digits that fit 64 bits; "0", "+3", "3a" and an empty text are
    // refused.
    if (error != std::errc() || end != text + reference->size() || parsed == 0)
      throw_error(ErrorCode::xlsx_row_number_invalid, *reference, part);
    number = parsed;
  }
  if (number > kMaxXlsxRows)
    throw_error(ErrorCode::xlsx_row_number_beyond_limit, number, kMaxXlsxRows);
  // After row 7, a row marked "3" is read as row 8.
  return number <= previous ? previous + 1 : number;  // rows out of order are read in order
}

}  // namespace pavix::tabular
