// The string leaves of one JSON i18n file, a whole file or its selected locale roots, read
// natively in one forward pass and keyed on the way: plain C++, so a worker can read them
// without the interpreter lock. The file is opened at the first advance and closed on
// exhaustion, on failure and on close().
//
// Keyed in a scope of a target index, every leaf gets its unique key: while no key can repeat
// (spine_keys.hpp) the keys are the flat keys themselves and the index is not touched; from
// the first leaf that cannot be told new on, the keys accepted so far are recorded in the
// index (by reading that part of the file again) and every key is numbered there.
//
// Failures: those of the walk (leaf_walk.hpp; the reader's own come as pavix::JsonDecodeError,
// json_file.hpp), io::Utf8DecodeError, io::SqliteError of the index, pavix::OSError of the
// file, RuntimeError when the file reads differently the second time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "json_i18n/json_file.hpp"
#include "json_i18n/leaf_walk.hpp"
#include "json_i18n/spine_keys.hpp"
#include "json_i18n/target_index.hpp"

namespace pavix::json_i18n {

// How a file is read: its limits and the characters of each chunk of text.
struct FileReading {
  ReaderLimits limits;
  std::size_t chunk_chars = 65536;
};

class LeafCursor {
 public:
  // The leaves of the whole file, or (with `selections`) of the selected top-level members.
  LeafCursor(OpenBytes open, FileReading reading,
             std::optional<std::map<RootKey, std::string>> selections = std::nullopt);
  ~LeafCursor();
  LeafCursor(const LeafCursor&) = delete;
  LeafCursor& operator=(const LeafCursor&) = delete;

  void key_with(TargetIndex& index, std::string scope);

  // For the leaves of a whole file read as a one-locale file before its layout is known: at
  // the first top-level member named by a locale whose value is an object, the file's locale
  // roots are read (a second pass, inspect_locale_roots); with two or more the file is
  // multilingual, and the read ends there: several_locale_roots() gives them. A file without
  // such a member is read once.
  void settle_layout() { settle_layout_ = true; }
  const std::optional<std::vector<LocaleRoot>>& several_locale_roots() const {
    return several_roots_;
  }

  // Reads up to the next leaf: true with its path, text (and key, when keyed) set; false at
  // the end (the file is then closed). On failure the file is closed and the error thrown.
  bool advance();
  const std::vector<std::string>& path() const;
  std::string& text();
  // Where the reader saw the text's first placeholder opener (see unit::OpenerMark).
  unit::OpenerMark text_openers() const;
  const std::string& selection() const;  // selected roots only
  const std::string& key() const { return key_; }
  // Non-string leaves skipped so far (ObjectWalk::skipped), kept once closed.
  std::uint64_t skipped() const;
  bool finished() const { return finished_; }

  void close();

 private:
  bool step();
  void record_accepted_keys();
  // The check of settle_layout() at a top-level member holding an object.
  void settle_at(const std::string& member_name);

  OpenBytes open_;
  FileReading reading_;
  std::optional<std::map<RootKey, std::string>> selections_;
  bool started_ = false;
  bool finished_ = false;
  std::unique_ptr<JsonFile> file_;
  std::optional<FileLeaves> file_leaves_;
  std::optional<SelectedRootLeaves> root_leaves_;
  TargetIndex* index_ = nullptr;
  std::string scope_;
  SpineKeys spine_;
  std::size_t accepted_ = 0;  // leaves keyed by the spine alone, not yet in the index
  std::string key_;
  std::uint64_t skipped_at_close_ = 0;
  bool settle_layout_ = false;
  bool layout_settled_ = false;
  std::optional<std::vector<LocaleRoot>> several_roots_;
};

}  // namespace pavix::json_i18n
