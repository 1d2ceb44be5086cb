// The units of an IDML package: the package is checked (preflight.hpp), then each Story, in
// name order, is decompressed through a bounded reader and parsed piece by piece, so that at
// most one Story stream and one chunk of it are held at a time.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "idml/story_units.hpp"
#include "pavix/text/xml_attribute_count.hpp"
#include "pavix/zip/archive.hpp"

namespace pavix::idml {

// A Story's decompressed bytes, refused as soon as they pass `limit` or show an element with
// more attributes than the parser can take in linear time.
class BoundedStoryReader {
 public:
  BoundedStoryReader(zip::MemberReader& stream, std::uint64_t limit, std::string label)
      : stream_(stream), limit_(limit), label_(std::move(label)) {}
  // Up to `capacity` bytes; 0 at the end. Throws ValueError "IDML Story exceeds its
  // decompression limit: <label>" once more than `limit` bytes have come, and "IDML XML part
  // has an element with more than 512 attributes: <label>" (text::XmlAttributeScan).
  std::size_t read(char* destination, std::size_t capacity);

 private:
  zip::MemberReader& stream_;
  std::uint64_t limit_;
  std::string label_;
  std::uint64_t bytes_read_ = 0;
  text::XmlAttributeScan attributes_{text::kMaxXmlAttributesPerElement};
};

class PackageUnits {
 public:
  // Checks the file size, opens the archive and runs the preflight.
  explicit PackageUnits(const std::string& path);
  // The next unit, or none at the end of the package.
  std::optional<StoryUnit> next();
  void close();

 private:
  bool open_next_story();

  std::optional<zip::Archive> archive_;
  std::vector<zip::Entry> stories_;
  std::size_t next_story_ = 0;
  std::unique_ptr<zip::MemberReader> member_;
  std::unique_ptr<BoundedStoryReader> reader_;
  std::unique_ptr<StoryPass> pass_;
  std::string buffer_;
};

}  // namespace pavix::idml
