// A JSON i18n file opened for one pass, read natively: its bytes decoded as strict UTF-8 (one
// leading byte-order mark dropped, line ends as they stand) into the pull reader, a chunk of
// characters at a time, as the interpreter's "utf-8-sig" text stream would hand them out.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

#include "io/json_pull_reader.hpp"
#include "io/utf8_chunks.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/io/byte_source.hpp"

namespace pavix::json_i18n {

// Opens the bytes of a file (again, for a second pass); throws pavix::OSError naming it.
using OpenBytes = std::function<std::unique_ptr<io::ByteSource>()>;

class JsonFile {
 public:
  JsonFile(std::unique_ptr<io::ByteSource> bytes, std::size_t chunk_chars)
      : chunks_(std::move(bytes), io::Utf8ChunkOptions{true, true, chunk_chars}),
        reader_(chunks_) {}
  JsonFile(const JsonFile&) = delete;
  JsonFile& operator=(const JsonFile&) = delete;

  io::JsonPullReader& reader() { return reader_; }

  // Runs `step`. A failure of the reader's own checks comes out as pavix::JsonDecodeError
  // over the chunk it was reading and its position there, which is what the interpreter's
  // JSON decoding error of a text stream carries; so it can be raised on any thread, later.
  template <class Step>
  decltype(auto) run(Step&& step) {
    try {
      return step();
    } catch (const io::JsonReadError& error) {
      throw JsonDecodeError(error.what(), chunks_.chunk_text(), reader_.position());
    }
  }

 private:
  io::Utf8Chunks chunks_;
  io::JsonPullReader reader_;
};

}  // namespace pavix::json_i18n
