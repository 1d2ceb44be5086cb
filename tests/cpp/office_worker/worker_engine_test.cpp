// The office worker engine without the interpreter: the bounded tail, the frame header, and
// a runner whose blocked read ends when it is closed although another process still holds
// the worker's output pipe.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "office_worker/byte_tail.hpp"
#include "office_worker/child_process.hpp"
#include "office_worker/frame_header.hpp"
#include "office_worker/operation_runner.hpp"
#include "office_worker/stderr_drainer.hpp"
#include "pavix/common/errors.hpp"

namespace pavix::office_worker {
namespace {

TEST(ByteTail, KeepsExactlyTheLastBytes) {
  ByteTail tail(10);
  tail.append("abcdef");
  tail.append("");
  tail.append("ghijkl");
  EXPECT_EQ(tail.bytes(), "cdefghijkl");
  EXPECT_EQ(tail.pieces(), 2u);
  tail.append("0123456789XYZ");
  EXPECT_EQ(tail.bytes(), "3456789XYZ");
  EXPECT_EQ(tail.pieces(), 1u);
}

TEST(FrameHeader, ChecksInOrder) {
  FrameHeader header;
  header.major = 1;
  header.frame_type = 17;
  header.flags = 1;
  const std::string id(16, '\x07');
  header.request_id = id;
  const std::string frame = encode_frame(header, "{}", 2);
  ASSERT_EQ(frame.size(), 34u);
  EXPECT_EQ(declared_payload_length(frame), 2u);
  EXPECT_EQ(check_frame(frame, 2).frame_type, 17);
  EXPECT_THROW(encode_frame(header, "{}", 1), NamedError);
  try {
    check_frame(frame + "x", 2);
    FAIL();
  } catch (const NamedError& error) {
    EXPECT_STREQ(error.what(), "Office protocol payload length mismatch");
  }
  std::string bad = frame;
  bad[0] = 'X';
  bad[5] = 2;  // wrong magic and wrong version: the magic is reported
  try {
    check_header(bad, 2);
    FAIL();
  } catch (const NamedError& error) {
    EXPECT_STREQ(error.what(), "Invalid Office protocol frame magic");
  }
}

TEST(OperationRunner, CloseEndsAReadBlockedByAPipeHeldElsewhere) {
  // The child leaves a grandchild holding its output open, then exits.
  ChildProcess child("/bin/sh", {"-c", "sleep 30 & echo $! >&2; exit 0"});
  StderrDrainer drainer(child.stderr_fd(), 64);
  OperationRunner runner(child, drainer);
  auto pending = runner.submit_read(1024);
  ASSERT_TRUE(child.wait(10).has_value());
  EXPECT_FALSE(pending->wait_for(0.2));
  runner.close();
  ASSERT_TRUE(pending->wait_for(10));
  EXPECT_THROW(pending->take(), NamedError);
  drainer.finish();
  const std::string grandchild = drainer.bytes(false);
  ASSERT_FALSE(grandchild.empty());
  ::kill(std::stoi(grandchild), SIGKILL);
}

}  // namespace
}  // namespace pavix::office_worker
