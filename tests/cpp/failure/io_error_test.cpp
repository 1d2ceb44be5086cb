// Texts and kinds of the I/O and writer error values.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "failure/io_error.hpp"
#include "failure/writer_error.hpp"

namespace pavix::failure {
namespace {

// An errno value and the kind it must map to.
struct KindCase {
  int error_number;
  IoErrorKind kind;
};

class ErrorNumberKinds : public testing::TestWithParam<KindCase> {};

TEST_P(ErrorNumberKinds, MapToTheirKind) {
  EXPECT_EQ(io_error_kind(GetParam().error_number), GetParam().kind);
}

// EAGAIN and EWOULDBLOCK are the same number on Linux but may differ on other systems, so both are
// listed. The last three rows, including 0, show numbers without a kind of their own falling back
// to other.
INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorNumberKinds,
    testing::Values(
        KindCase{ENOENT, IoErrorKind::not_found}, KindCase{EPERM, IoErrorKind::permission_denied},
        KindCase{EACCES, IoErrorKind::permission_denied},
        KindCase{ECONNREFUSED, IoErrorKind::connection_refused},
        KindCase{ECONNRESET, IoErrorKind::connection_reset},
        KindCase{ECONNABORTED, IoErrorKind::connection_aborted},
        KindCase{EPIPE, IoErrorKind::broken_pipe}, KindCase{EEXIST, IoErrorKind::already_exists},
        KindCase{EAGAIN, IoErrorKind::would_block}, KindCase{EWOULDBLOCK, IoErrorKind::would_block},
        KindCase{ENOTDIR, IoErrorKind::not_a_directory},
        KindCase{EISDIR, IoErrorKind::is_a_directory}, KindCase{ETIMEDOUT, IoErrorKind::timed_out},
        KindCase{EINTR, IoErrorKind::interrupted}, KindCase{ENOMEM, IoErrorKind::out_of_memory},
        KindCase{ENOSPC, IoErrorKind::other}, KindCase{EINPROGRESS, IoErrorKind::other},
        KindCase{0, IoErrorKind::other}));

TEST(IoErrorText, OperatingSystemErrorsEndInTheirNumber) {
  // The system's wording may vary, so the test pins the suffix, where ENOENT is 2, and asks for
  // some text before it.
  const std::string text = IoError::from_errno(ENOENT).text();
  EXPECT_TRUE(text.ends_with(" (os error 2)")) << text;
  EXPECT_GT(text.size(), std::string(" (os error 2)").size());
  // An error made without an errno value prints its message alone, with no number.
  EXPECT_EQ(IoError::own(IoErrorKind::other, "short write").text(), "short write");
}

TEST(WriterErrorText, NamesTheFailure) {
  // The key is printed in escaped form: its quote becomes \" and its line feed \n, so the message
  // stays on one line.
  EXPECT_EQ(format_writer_error(DuplicateKey{"a\"b\n", "units[3].targets"}),
            "duplicate key \"a\\\"b\\n\" in units[3].targets");
  // The first number is the length found, the second the limit; here the line is one byte too
  // long.
  EXPECT_EQ(format_writer_error(LineTooLong{1048577, 1048576}),
            "canonical line is 1048577 bytes; maximum is 1048576 bytes");
  // ENOSPC is 28 on Linux. The document prefix comes from the writer's formatting, the ending from
  // the I/O error's own text.
  const std::string io = format_writer_error(IoError::from_errno(ENOSPC));
  EXPECT_TRUE(io.starts_with("failed to write Pavix document: ")) << io;
  EXPECT_TRUE(io.ends_with("(os error 28)")) << io;
}

}  // namespace
}  // namespace pavix::failure
