/*
 * Walks the leaves of one JSON file, one per advance, and gives each a key when an index is set.
 * Keys stay out of the index while spine_ accepts the paths; a refused path makes a second pass
 * over the file record them. The accessors for path and text need an open cursor, so they may be
 * called only after advance has returned true.
 */
#include "json_i18n/leaf_cursor.hpp"

#include <utility>

#include "pavix/common/error_table.hpp"
#include "tabular/language_tags.hpp"

namespace pavix::json_i18n {

LeafCursor::LeafCursor(OpenBytes open, FileReading reading,
                       std::optional<std::map<RootKey, std::string>> selections)
    : open_(std::move(open)), reading_(reading), selections_(std::move(selections)) {}

LeafCursor::~LeafCursor() = default;

void LeafCursor::key_with(TargetIndex& index, std::string scope) {
  index_ = &index;
  scope_ = std::move(scope);
}

// Replays the file from its first leaf, so the accepted leaves must be the first accepted_ ones in
// reading order.
void LeafCursor::record_accepted_keys() {
  LeafCursor again(open_, reading_, selections_);
  for (std::size_t i = 0; i < accepted_; ++i) {
    if (!again.advance()) throw_error(ErrorCode::json_file_changed_while_read);
    index_->unique_key(scope_, flat_key(again.path()));
  }
  again.close();
  accepted_ = 0;
}

std::uint64_t LeafCursor::skipped() const {
  if (file_leaves_) return file_leaves_->skipped();
  if (root_leaves_) return root_leaves_->skipped();
  return skipped_at_close_;
}

// The count is saved before the leaf readers go, and they go before file_, whose reader they were
// built on. A second call keeps the saved count.
void LeafCursor::close() {
  skipped_at_close_ = skipped();
  finished_ = true;
  file_leaves_.reset();
  root_leaves_.reset();
  file_.reset();
}

void LeafCursor::settle_at(const std::string& member_name) {
  if (layout_settled_ || tabular::normalize_language_header(member_name).empty()) return;
  layout_settled_ = true;
  // This runs inside next() of the first pass, so the roots are inspected through a file opened
  // anew and the running reader keeps its place.
  JsonFile again(open_(), reading_.chunk_chars);
  std::vector<LocaleRoot> roots =
      again.run([&] { return inspect_locale_roots(again.reader(), reading_.limits); });
  if (roots.size() >= 2) several_roots_ = std::move(roots);
}

bool LeafCursor::step() {
  if (!started_) {
    started_ = true;
    file_ = std::make_unique<JsonFile>(open_(), reading_.chunk_chars);
    if (selections_) {
      root_leaves_.emplace(file_->reader(), reading_.limits, *selections_);
    } else {
      file_leaves_.emplace(file_->reader(), reading_.limits);
      if (settle_layout_)
        file_leaves_->watch_object_members([this](const std::string& name) { settle_at(name); });
    }
  }
  return file_->run([&] { return file_leaves_ ? file_leaves_->next() : root_leaves_->next(); });
}

bool LeafCursor::advance() {
  if (finished_) return false;
  try {
    bool more = step();
    if (several_roots_) more = false;  // a multilingual file: its leaves are read otherwise
    if (more && index_) {
      if (spine_.accept(path())) {
        flat_key_into(path(), key_);
        ++accepted_;
      } else {
        // Earlier leaves must enter the index before this one asks for a key, or it could be given
        // one they already carry.
        if (accepted_ > 0) record_accepted_keys();
        key_ = index_->unique_key(scope_, flat_key(path()));
      }
    }
    if (!more) close();
    return more;
  } catch (...) {
    // After a failure the cursor counts as finished, so a later advance returns false instead of
    // reading on.
    close();
    throw;
  }
}

const std::vector<std::string>& LeafCursor::path() const {
  return file_leaves_ ? file_leaves_->path() : root_leaves_->path();
}

std::string& LeafCursor::text() {
  return file_leaves_ ? file_leaves_->text() : root_leaves_->text();
}

unit::OpenerMark LeafCursor::text_openers() const {
  return file_leaves_ ? file_leaves_->text_openers() : root_leaves_->text_openers();
}

const std::string& LeafCursor::selection() const {
  return root_leaves_->selection();
}

}  // namespace pavix::json_i18n
