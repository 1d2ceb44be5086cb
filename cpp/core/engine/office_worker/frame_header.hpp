// The fixed 32-byte header in front of every worker frame: magic "PXO1", major, minor,
// frame type and flags (16 bits each), the request's 16 UUID bytes and the payload length
// (32 bits); all integers big-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pavix::office_worker {

inline constexpr std::size_t kHeaderBytes = 32;
inline constexpr std::string_view kMagic{"PXO1", 4};
inline constexpr std::uint16_t kProtocolMajor = 1;

struct FrameHeader {
  std::uint16_t major = 0;
  std::uint16_t minor = 0;
  std::uint16_t frame_type = 0;
  std::uint16_t flags = 0;
  std::string_view request_id;  // 16 bytes, into the decoded data
  std::uint32_t payload_length = 0;
};

// The header followed by the payload. Refuses a payload longer than `max_frame_bytes`.
std::string encode_frame(const FrameHeader& header, std::string_view payload,
                         std::uint64_t max_frame_bytes);

// The payload length declared in bytes 28 to 31 of a whole header.
std::uint32_t declared_payload_length(std::string_view header);

// Checks a header as it arrives, before its payload is read: magic, major version and the
// declared length against the limit, in that order. Needs at least kHeaderBytes bytes.
FrameHeader check_header(std::string_view data, std::uint64_t max_frame_bytes);

// Checks one whole frame (header and payload) and returns its header; the payload is
// data.substr(kHeaderBytes).
FrameHeader check_frame(std::string_view data, std::uint64_t max_frame_bytes);

}  // namespace pavix::office_worker
