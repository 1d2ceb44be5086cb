/*
 * Turns the bytes of a byte source into chunks of UTF-32 code points for the pull reader, holding
 * back a sequence cut by one read until the next one completes it.
 */
#include "regen/json_utf8_chunks.hpp"

#include "pavix/text/utf8.hpp"

namespace pavix::regen::json {

namespace {
constexpr std::size_t kReadBytes = 1 << 16;
}

bool Utf8Chunks::next_chunk(io::TextChunk& chunk) {
  decoded_.clear();
  while (decoded_.empty()) {
    const std::size_t kept = pending_.size();
    pending_.resize(kept + kReadBytes);
    const std::size_t got = bytes_->read(pending_.data() + kept, kReadBytes);
    pending_.resize(kept + got);
    const bool at_end = got == 0;
    if (pending_.empty()) return false;
    std::size_t at = 0;
    while (at < pending_.size()) {
      const std::size_t length =
          text::utf8_sequence_length(static_cast<unsigned char>(pending_[at]));
      // After a read of zero bytes nothing more can come, so a cut sequence then goes to the
      // decoder as well.
      if (!at_end && at + length > pending_.size()) break;  // finished by the next read
      const text::DecodedCodePoint decoded = text::decode_utf8(pending_, at);
      decoded_.push_back(decoded.code_point);
      at += decoded.length;
    }
    pending_.erase(0, at);
  }
  // The chunk points into decoded_, so it holds only until the next call clears it.
  chunk.data = decoded_.data();
  chunk.length = decoded_.size();
  chunk.width = 4;
  return true;
}

}  // namespace pavix::regen::json
