/*
 * Turns a header and payload into one byte string and reads such a string back, refusing what does
 * not fit the protocol. check_header() needs only the first 32 bytes, so a reader can learn the
 * payload length before fetching the payload; check_frame() builds on it for a complete frame.
 * Both directions apply the caller's size limit to the payload alone, without the header.
 */
#include "office_worker/frame_header.hpp"

#include "pavix/common/error_table.hpp"

namespace pavix::office_worker {
namespace {

void put16(std::string& out, std::uint16_t value) {
  out.push_back(static_cast<char>(value >> 8));
  out.push_back(static_cast<char>(value & 0xFF));
}

void put32(std::string& out, std::uint32_t value) {
  // The highest byte goes first: 258 is written as 0, 0, 1, 2.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

std::uint16_t get16(std::string_view data, std::size_t at) {
  // Where char is signed, a byte of 0x80 or more would be sign-extended without the casts; bytes
  // 0x01 0xFF must give 511.
  return static_cast<std::uint16_t>((static_cast<unsigned char>(data[at]) << 8) |
                                    static_cast<unsigned char>(data[at + 1]));
}

}  // namespace

std::string encode_frame(const FrameHeader& header, std::string_view payload,
                         std::uint64_t max_frame_bytes) {
  if (payload.size() > max_frame_bytes) throw_error(ErrorCode::office_frame_too_large);
  std::string out;
  out.reserve(kHeaderBytes + payload.size());
  out.append(kMagic);
  put16(out, header.major);
  put16(out, header.minor);
  put16(out, header.frame_type);
  put16(out, header.flags);
  out.append(header.request_id);
  // A shorter id is filled up with zero bytes so that the payload length still starts at offset
  // 28.
  out.append(16 - std::min<std::size_t>(16, header.request_id.size()), '\0');
  put32(out, static_cast<std::uint32_t>(payload.size()));
  out.append(payload);
  return out;
}

std::uint32_t declared_payload_length(std::string_view header) {
  std::uint32_t length = 0;
  for (std::size_t i = 28; i < 32; ++i)
    length = (length << 8) | static_cast<unsigned char>(header[i]);
  return length;
}

FrameHeader check_header(std::string_view data, std::uint64_t max_frame_bytes) {
  if (data.size() < kHeaderBytes) throw_error(ErrorCode::office_frame_truncated);
  if (data.substr(0, 4) != kMagic) throw_error(ErrorCode::office_frame_magic_invalid);
  FrameHeader header;
  header.major = get16(data, 4);
  header.minor = get16(data, 6);
  header.frame_type = get16(data, 8);
  header.flags = get16(data, 10);
  header.request_id = data.substr(12, 16);
  header.payload_length = declared_payload_length(data);
  if (header.major != kProtocolMajor)
    throw_error(ErrorCode::office_protocol_version_unsupported, header.major);
  if (header.payload_length > max_frame_bytes) throw_error(ErrorCode::office_frame_too_large);
  return header;
}

FrameHeader check_frame(std::string_view data, std::uint64_t max_frame_bytes) {
  FrameHeader header = check_header(data, max_frame_bytes);
  // The subtraction cannot wrap, since check_header() has refused anything under 32 bytes. Missing
  // and surplus payload bytes are both rejected.
  if (data.size() - kHeaderBytes != header.payload_length)
    throw_error(ErrorCode::office_payload_length_mismatch);
  return header;
}

}  // namespace pavix::office_worker
