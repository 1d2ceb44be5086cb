// The pull reader's chunks made from UTF-8 bytes: for texts the engine wrote itself (the
// spooled source root) and for single tokens judged on their own. Encoded surrogates are
// read as the code points they stand for.
#pragma once

#include <memory>
#include <string>

#include "io/json_pull_reader.hpp"
#include "pavix/io/byte_source.hpp"

namespace pavix::regen::json {

class Utf8Chunks final : public io::ChunkSource {
 public:
  explicit Utf8Chunks(std::unique_ptr<io::ByteSource> bytes) : bytes_(std::move(bytes)) {}
  bool next_chunk(io::TextChunk& chunk) override;

 private:
  std::unique_ptr<io::ByteSource> bytes_;
  std::string pending_;  // bytes read but not yet decoded (a cut sequence)
  std::u32string decoded_;
};

}  // namespace pavix::regen::json
