// The string leaves of a JSON i18n file, read in one forward pass over the incremental JSON
// reader without building the document. A leaf is a JSON string that is the value of an
// object member whose enclosing values, up to the walked object, are all objects; numbers,
// literals and arrays (with everything inside them) are skipped through the reader's
// grammar checks. Duplicate member names are not merged: every occurrence yields its leaves.
//
// Texts are UTF-8; lone surrogates from escapes are kept as three-byte sequences. Failures:
// io::JsonReadError from the reader (malformed JSON, nesting, value size, trailing data),
// InvalidJsonString for a string literal whose escapes the decoder must report, and
// pavix::TypeError "Expected JSON object at translation root".
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "io/json_pull_reader.hpp"
#include "io/limits.hpp"
#include "unit/unit_record.hpp"

namespace pavix::json_i18n {

// A string literal that the reader captured but that is no valid JSON string (a bad escape,
// a control character). `raw` is its exact text, for the interpreter's decoder to report.
struct InvalidJsonString : std::runtime_error {
  explicit InvalidJsonString(std::string text)
      : std::runtime_error("invalid JSON string"), raw(std::move(text)) {}
  std::string raw;
};

// The reader's limits on values that are skipped or captured, as the caller reads them.
struct ReaderLimits {
  size_t skip_max_depth = io::kMaxJsonDepth;
  uint64_t max_capture_bytes = io::kMaxCaptureBytes;
};

// Skips white space and fails with pavix::TypeError "Expected JSON object at translation
// root" unless the next character is "{", which is not consumed.
void expect_object_root(io::JsonPullReader& reader);

// Skips white space and reads one member name ("Expected a JSON object member name" when
// no string starts there).
std::string read_member_name(io::JsonPullReader& reader, const ReaderLimits& limits);
// The same into `out`, its storage kept.
void read_member_name_into(io::JsonPullReader& reader, const ReaderLimits& limits,
                           std::string& out);

// Walks the object that starts at the reader's position, `depth` levels below the walked
// root; the "{" is taken by the first `next`. An object at depth 256 or more fails before
// its "{" is consumed: "JSON nesting exceeds the 256-level safety limit".
class ObjectWalk {
 public:
  ObjectWalk(io::JsonPullReader& reader, ReaderLimits limits, size_t depth);

  // Reads up to the next leaf and returns true with `path` and `text` set; returns false once
  // the object's closing "}" has been taken. Leaves come as soon as their value is read.
  bool next();

  // Member names from the walked object down to the current leaf, outermost first.
  const std::vector<std::string>& path() const { return path_; }
  // Calls `watch` with the name of each member of the walked object itself whose value is an
  // object, as that value is met (before its leaves).
  void watch_object_members(std::function<void(const std::string&)> watch) {
    watch_ = std::move(watch);
  }
  std::string& text() { return text_; }
  // Where the reader saw the leaf text's first placeholder opener (see unit::OpenerMark).
  unit::OpenerMark text_openers() const { return text_openers_; }
  // Member values skipped so far that are no string and no object: arrays (whole), numbers
  // and literals, which hold no leaf.
  std::uint64_t skipped() const { return skipped_; }

 private:
  enum class Step { open, member, leaf_done, separator, closed, done };

  io::JsonPullReader& reader_;
  ReaderLimits limits_;
  size_t base_depth_;
  size_t open_ = 0;  // objects open, the walked one included
  Step step_ = Step::open;
  std::vector<std::string> path_;
  std::string text_;
  unit::OpenerMark text_openers_;
  std::uint64_t skipped_ = 0;
  std::function<void(const std::string&)> watch_;
};

// The leaves of a whole file: root check, the root object's leaves, then only white space.
class FileLeaves {
 public:
  FileLeaves(io::JsonPullReader& reader, ReaderLimits limits);
  bool next();
  // ObjectWalk::watch_object_members for the root object's members.
  void watch_object_members(std::function<void(const std::string&)> watch) {
    watch_ = std::move(watch);
  }
  const std::vector<std::string>& path() const { return walk_->path(); }
  std::string& text() { return walk_->text(); }
  unit::OpenerMark text_openers() const { return walk_->text_openers(); }
  std::uint64_t skipped() const { return walk_ ? walk_->skipped() : 0; }

 private:
  io::JsonPullReader& reader_;
  ReaderLimits limits_;
  std::optional<ObjectWalk> walk_;
  bool done_ = false;
  std::function<void(const std::string&)> watch_;
};

// Top-level member name and its 1-based occurrence among members of exactly that name.
using RootKey = std::pair<std::string, int64_t>;

// The leaves of chosen top-level members in one pass: `selections` maps a (member name,
// occurrence) to the selection text handed out with each leaf of that member. A selected
// member whose value is no object fails "Selected locale root is not a JSON object"; a
// top-level member followed by neither "," nor "}" fails "Expected ',' or '}' in top-level
// JSON object". The whole file is read even when nothing is selected.
class SelectedRootLeaves {
 public:
  SelectedRootLeaves(io::JsonPullReader& reader, ReaderLimits limits,
                     std::map<RootKey, std::string> selections);
  bool next();
  const std::string& selection() const { return *selection_; }
  const std::vector<std::string>& path() const { return walk_->path(); }
  std::string& text() { return walk_->text(); }
  unit::OpenerMark text_openers() const { return walk_->text_openers(); }
  // What the walks of the selected roots skipped (ObjectWalk::skipped).
  std::uint64_t skipped() const { return skipped_ + (walk_ ? walk_->skipped() : 0); }

 private:
  enum class Step { open, member, in_root, separator, done };

  io::JsonPullReader& reader_;
  ReaderLimits limits_;
  std::map<RootKey, std::string> selections_;
  std::map<std::string, int64_t> counts_;  // occurrences so far, selected names only
  Step step_ = Step::open;
  const std::string* selection_ = nullptr;
  std::optional<ObjectWalk> walk_;
  std::uint64_t skipped_ = 0;  // by the walks of roots before the current one
};

// One locale root: the canonical locale of the member name, the name as decoded, and its
// occurrence among the top-level members of that name.
struct LocaleRoot {
  std::string locale;
  std::string member_name;
  int64_t occurrence = 0;
  friend bool operator==(const LocaleRoot&, const LocaleRoot&) = default;
};

// The locale roots of a file: top-level members named by a language tag whose last
// occurrence is an object, one per locale (a later root of the same locale replaces the
// earlier one and keeps its position), in order of the locales' first appearance. The whole
// file is checked before anything is returned.
std::vector<LocaleRoot> inspect_locale_roots(io::JsonPullReader& reader,
                                             const ReaderLimits& limits);

// The member names of `path` joined with "." (no escaping).
std::string flat_key(const std::vector<std::string>& path);
// The same into `key`, its storage kept.
void flat_key_into(const std::vector<std::string>& path, std::string& key);

// `path` as a JSON array of strings with the standard encoder's defaults: ", " between
// elements, `"`, `\` and control characters escaped, everything else (non-ASCII included)
// written as itself.
std::string json_path_text(const std::vector<std::string>& path);
// The same appended to `out`.
void append_json_path(std::string& out, const std::vector<std::string>& path);

}  // namespace pavix::json_i18n
