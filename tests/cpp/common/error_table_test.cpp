// The table's rows thrown from engine code: the family type of the row's class, its code, and
// what() as the engines show it.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "pavix/common/error_table.hpp"
#include "pavix/zip/archive.hpp"

namespace pavix {
namespace {

// Each test obtains an error, thrown by throw_error or built by hand, and checks its type, code,
// parts and rendered text. For the thrown ones, caught() runs the call, catches by the expected
// type and returns a copy, so the expectations run after the handler has ended. An object of a
// derived type is caught as well and copied as Expected. An exception of an unrelated type passes
// through and fails the test as uncaught.
template <class Expected, class Throw>
Expected caught(Throw&& call) {
  try {
    call();
  } catch (const Expected& error) {
    return error;
  }
  // Reached when call() returned normally. ADD_FAILURE only records the failure, and there is no
  // Expected to return, so the throw ends the test.
  ADD_FAILURE() << "nothing of the expected type was thrown";
  throw std::logic_error("unreachable");
}

TEST(ErrorTable, ARowIsThrownAsTheFamilyTypeOfItsClassWithItsArgumentsInPlace) {
  // The two counts have different integer types, int and std::size_t; both must appear as plain
  // digits.
  const ValueError value = caught<ValueError>(
      [] { throw_error(ErrorCode::not_enough_values_to_unpack, 2, std::size_t{1}); });
  EXPECT_STREQ(value.what(), "not enough values to unpack (expected 2, got 1)");
  EXPECT_EQ(value.code, ErrorCode::not_enough_values_to_unpack);

  const TypeError type =
      caught<TypeError>([] { throw_error(ErrorCode::object_expected, "str", "int"); });
  EXPECT_STREQ(type.what(), "str object expected; got int");
  // ASSERT stops the test here, since the next line indexes parts[0]. With no quoted slot the
  // whole message is one part.
  ASSERT_EQ(type.parts.size(), 1u);
  EXPECT_FALSE(type.parts[0].quoted);
}

TEST(ErrorTable, AQuotedSlotIsAPartOfItsOwnShownAsReprShowsIt) {
  const Error error =
      caught<Error>([] { throw_error(ErrorCode::unknown_plural_operand, "it's\n"); });
  EXPECT_STREQ(error.what(), "Unknown CLDR plural operand \"it's\\n\"");
  ASSERT_EQ(error.parts.size(), 3u);
  EXPECT_TRUE(error.parts[1].quoted);
  // The part keeps the raw value with its real line feed; only what() escapes it, and picks double
  // quotes because the value holds an apostrophe.
  EXPECT_EQ(error.parts[1].text, "it's\n");
}

TEST(ErrorTable, AClassOutsideTheFamilyTypesIsANamedErrorOfItsModule) {
  const NamedError builtin =
      caught<NamedError>([] { throw_error(ErrorCode::record_field_missing, "Options", "x"); });
  EXPECT_EQ(builtin.module, "builtins");
  EXPECT_EQ(builtin.name, "AttributeError");
  const NamedError own =
      caught<NamedError>([] { throw_error(ErrorCode::office_worker_ended, "it said"); });
  EXPECT_EQ(own.module, "pavix.office.errors");
  EXPECT_EQ(own.name, "OfficeWorkerError");
  EXPECT_STREQ(own.what(), "Office worker ended unexpectedly: it said");
}

TEST(ErrorTable, ARowIsTheMessageOfAnErrorThatCarriesMore) {
  // Code and message are passed separately, so both arguments must name the same row.
  const OSError os(
      ENOSPC, ErrorCode::named_output_not_written,
      error_message(ErrorCode::named_output_not_written, {"XLSX workbook", "No space left"}));
  EXPECT_EQ(os.errno_value, ENOSPC);
  EXPECT_EQ(os.code, ErrorCode::named_output_not_written);
  EXPECT_STREQ(os.what(), "cannot write the XLSX workbook: No space left");

  const zip::ZipError zip_error(
      zip::ErrorKind::kChecksum, ErrorCode::xlsx_member_damaged,
      error_message(ErrorCode::xlsx_member_damaged, {"xl/styles.xml", "bad CRC"}));
  EXPECT_EQ(zip_error.kind, zip::ErrorKind::kChecksum);
  EXPECT_EQ(zip_error.code, ErrorCode::xlsx_member_damaged);
  EXPECT_STREQ(zip_error.what(), "XLSX member xl/styles.xml is damaged: bad CRC");
}

}  // namespace
}  // namespace pavix
