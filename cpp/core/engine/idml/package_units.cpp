#include "idml/package_units.hpp"

#include <algorithm>

#include "idml/preflight.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/text/xml_attribute_count.hpp"

namespace pavix::idml {
namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

}  // namespace

std::size_t BoundedStoryReader::read(char* destination, std::size_t capacity) {
  // Up to the limit, then the one byte beyond it that shows an overlong Story. The ZIP layer
  // refuses a member that passes its declared size itself; asking for no more than the limit
  // before that byte keeps its refusal at the same point.
  const std::uint64_t left = limit_ - std::min(limit_, bytes_read_);
  const std::size_t request =
      static_cast<std::size_t>(std::min<std::uint64_t>(capacity, left > 0 ? left : 1));
  std::size_t got = 0;
  try {
    got = stream_.read(destination, request);
  } catch (const zip::ZipError& error) {
    // The ZIP layer refuses a member the moment it passes its declared size.
    if (error.kind == zip::ErrorKind::kSizeMismatch && stream_.bytes_read() >= limit_) {
      throw_error(ErrorCode::part_decompression_limit_exceeded, "IDML Story", label_);
    }
    throw;
  }
  bytes_read_ += got;
  if (bytes_read_ > limit_)
    throw_error(ErrorCode::part_decompression_limit_exceeded, "IDML Story", label_);
  if (!attributes_.feed(std::string_view(destination, got)))
    throw_error(ErrorCode::xml_part_too_many_attributes, "IDML", text::kMaxXmlAttributesPerElement,
                label_);
  return got;
}

PackageUnits::PackageUnits(const std::string& path) {
  check_package_file_size(path);
  archive_.emplace(zip::Archive::open_file(path));
  stories_ = preflight_package(path, *archive_);
  buffer_.resize(kChunkBytes);
}

void PackageUnits::close() {
  pass_.reset();
  reader_.reset();
  member_.reset();
  archive_.reset();
  next_story_ = stories_.size();
}

bool PackageUnits::open_next_story() {
  pass_.reset();
  reader_.reset();
  member_.reset();
  if (!archive_ || next_story_ >= stories_.size()) return false;
  const zip::Entry& entry = stories_[next_story_++];
  member_ = archive_->open(entry.index);
  reader_ = std::make_unique<BoundedStoryReader>(*member_, std::min(entry.size, kMaxStoryBytes),
                                                 entry.name);
  pass_ = std::make_unique<StoryPass>(entry.name);
  return true;
}

std::optional<StoryUnit> PackageUnits::next() {
  for (;;) {
    if (pass_) {
      if (auto unit = pass_->next()) return unit;
      if (reader_) {
        const std::size_t got = reader_->read(buffer_.data(), buffer_.size());
        if (got > 0) {
          pass_->feed(buffer_.data(), got);
        } else {
          reader_.reset();
          pass_->finish();
        }
        continue;
      }
    }
    if (!open_next_story()) {
      close();
      return std::nullopt;
    }
  }
}

}  // namespace pavix::idml
