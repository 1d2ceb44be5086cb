/*
 * Pulls string leaves out of a shared JSON reader one at a time through resumable state machines:
 * each `next` picks up at the saved step and returns as soon as a leaf's text is read. ObjectWalk
 * does the descent; FileLeaves runs one walk over the root object, while SelectedRootLeaves steps
 * through the top-level members itself and starts a new walk for each chosen one. The path and
 * text of a leaf belong to the walk and hold only until the following call. inspect_locale_roots
 * is a full pass of its own, whose member names and occurrences fit the keys that
 * SelectedRootLeaves takes.
 */
#include "json_i18n/leaf_walk.hpp"

#include <unordered_map>

#include "json_i18n/limits.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/text/json_string.hpp"
#include "tabular/language_tags.hpp"

namespace pavix::json_i18n {
namespace {

// The string that comes next, decoded into `out` (its storage kept from string to string);
// with `openers`, where the reader saw its first placeholder opener (unmarked when the string
// had to be decoded).
void read_string_into(io::JsonPullReader& reader, const ReaderLimits& limits, std::string& out,
                      unit::OpenerMark* openers = nullptr) {
  std::optional<size_t> first_opener;
  if (reader.read_plain_string_into(out, limits.max_capture_bytes,
                                    openers ? &first_opener : nullptr)) {
    if (openers) *openers = unit::OpenerMark::at(*first_opener, out.size());
    return;
  }
  // The plain read declined, so `out` holds the literal's undecoded inside. Decoding can shift
  // offsets, so no opener position is kept. The quotes are put back because the decoder takes a
  // whole literal, and the same text goes into the exception.
  if (openers) *openers = {};
  std::string raw;
  raw.reserve(out.size() + 2);
  raw.push_back('"');
  raw += out;
  raw.push_back('"');
  std::optional<std::string> decoded = io::decode_json_string(raw);
  if (!decoded) throw InvalidJsonString(std::move(raw));
  out = std::move(*decoded);
}

// Takes the separator after a member: true for ",", false for "}".
bool take_separator(io::JsonPullReader& reader, ErrorCode fault) {
  // After "," a member name must follow: in `{"a":"x",}` the comma gives true and the name read
  // then fails on "}". After "}" nothing more is consumed, so whatever follows is left to the
  // caller.
  reader.skip_whitespace();
  char32_t separator = reader.take();
  if (separator == '}') return false;
  if (separator != ',') reader.fail(fault);
  reader.skip_whitespace();
  return true;
}

}  // namespace

void expect_object_root(io::JsonPullReader& reader) {
  reader.skip_whitespace();
  if (reader.peek() != U'{') throw_error(ErrorCode::json_translation_root_not_object);
}

std::string read_member_name(io::JsonPullReader& reader, const ReaderLimits& limits) {
  std::string name;
  read_member_name_into(reader, limits, name);
  return name;
}

void read_member_name_into(io::JsonPullReader& reader, const ReaderLimits& limits,
                           std::string& out) {
  reader.skip_whitespace();
  if (reader.peek() != U'"') reader.fail("Expected a JSON object member name");
  read_string_into(reader, limits, out);
}

ObjectWalk::ObjectWalk(io::JsonPullReader& reader, ReaderLimits limits, size_t depth)
    : reader_(reader), limits_(limits), base_depth_(depth) {}

// Between members `path_` holds one name fewer than `open_`; during a value it holds as many. For
// `{"a":{"b":"x"},"c":1}` the first call returns with path a, b. The second drops b, takes "}",
// drops a, takes ",", skips the 1, takes the last "}" and returns false.
bool ObjectWalk::next() {
  for (;;) {
    switch (step_) {
      case Step::open:
        // `open_` does not count the object about to be opened yet, so the sum is that object's
        // own level.
        if (base_depth_ + open_ >= kMaxJsonDepth)
          reader_.fail(io::nesting_limit_message(kMaxJsonDepth));
        reader_.expect(U"{");
        reader_.skip_whitespace();
        // `open_` is left as it was, so Step::closed works for both cases: at 0 the walked object
        // itself was empty and the walk ends, otherwise the name that held the empty object is
        // dropped.
        if (reader_.peek() == U'}') {
          reader_.take();  // an empty object: opened and closed at once
          step_ = Step::closed;
        } else {
          ++open_;
          step_ = Step::member;
        }
        break;
      case Step::member: {
        read_member_name_into(reader_, limits_, path_.emplace_back());
        reader_.expect(U":");
        reader_.skip_whitespace();
        std::optional<char32_t> c = reader_.peek();
        if (c == U'{') {
          // While `open_` is 1 the names read belong to the walked object itself. The "{" is still
          // unread at this point.
          if (watch_ && open_ == 1) watch_(path_.back());
          step_ = Step::open;
        } else if (c == U'"') {
          read_string_into(reader_, limits_, text_, &text_openers_);
          step_ = Step::leaf_done;
          return true;
        } else {
          // The value lies one level below the object that holds it.
          reader_.skip_value(base_depth_ + open_, limits_.skip_max_depth);
          ++skipped_;
          // This branch goes straight to the separator, past Step::leaf_done, so it has to drop
          // the name itself.
          path_.pop_back();
          step_ = Step::separator;
        }
        break;
      }
      case Step::leaf_done:
        // The name is dropped only on the call after the leaf was returned, so that `path()` still
        // names it for the caller.
        path_.pop_back();
        step_ = Step::separator;
        break;
      case Step::separator:
        if (take_separator(reader_, ErrorCode::json_object_separator_expected)) {
          step_ = Step::member;
        } else {
          --open_;
          step_ = Step::closed;
        }
        break;
      case Step::closed:
        if (open_ == 0) {
          step_ = Step::done;
          return false;
        }
        path_.pop_back();  // the member that held the closed object
        step_ = Step::separator;
        break;
      case Step::done:
        return false;
    }
  }
}

FileLeaves::FileLeaves(io::JsonPullReader& reader, ReaderLimits limits)
    : reader_(reader), limits_(limits) {}

bool FileLeaves::next() {
  if (done_) return false;
  // The walk is created on the first call, which leaves time to set a watcher after construction.
  // The watcher is moved into the walk here, so one set later has no effect.
  if (!walk_) {
    expect_object_root(reader_);
    walk_.emplace(reader_, limits_, 0);
    if (watch_) walk_->watch_object_members(std::move(watch_));
  }
  if (walk_->next()) return true;
  // Set before the check for trailing data, so that a call after a failed check returns false
  // without touching the reader.
  done_ = true;
  reader_.ensure_finished();
  return false;
}

SelectedRootLeaves::SelectedRootLeaves(io::JsonPullReader& reader, ReaderLimits limits,
                                       std::map<RootKey, std::string> selections)
    : reader_(reader), limits_(limits), selections_(std::move(selections)) {
  // Seeding the counters with the selected names alone keeps their number independent of how many
  // members the file has.
  for (const auto& [key, selection] : selections_) counts_.emplace(key.first, 0);
}

bool SelectedRootLeaves::next() {
  for (;;) {
    switch (step_) {
      case Step::open:
        expect_object_root(reader_);
        reader_.take();
        reader_.skip_whitespace();
        if (reader_.peek() == U'}') {
          reader_.take();
          reader_.ensure_finished();
          step_ = Step::done;
          return false;
        }
        step_ = Step::member;
        break;
      case Step::member: {
        std::string name = read_member_name(reader_, limits_);
        int64_t occurrence = 0;
        // With ("en", 2) selected, the first "en" counts as 1, finds no selection and is skipped;
        // the second counts as 2 and is walked. A name that is not selected at all stays at 0 and
        // finds nothing.
        if (auto count = counts_.find(name); count != counts_.end()) occurrence = ++count->second;
        reader_.expect(U":");
        auto selected = selections_.find(RootKey(std::move(name), occurrence));
        if (selected == selections_.end()) {
          reader_.skip_value(0, limits_.skip_max_depth);
          step_ = Step::separator;
          break;
        }
        reader_.skip_whitespace();
        if (reader_.peek() != U'{') reader_.fail("Selected locale root is not a JSON object");
        // Points into the map, which is not changed after construction, so the pointer stays valid
        // from root to root.
        selection_ = &selected->second;
        // `emplace` destroys the previous walk, so its count is added first. The last walk stays
        // in place and `skipped()` adds its count.
        if (walk_) skipped_ += walk_->skipped();
        // Each root is walked as level 0, so paths start below the locale's name:
        // `{"de":{"a":"x"}}` gives the path a.
        walk_.emplace(reader_, limits_, 0);
        step_ = Step::in_root;
        break;
      }
      case Step::in_root:
        if (walk_->next()) return true;
        step_ = Step::separator;
        break;
      case Step::separator:
        if (take_separator(reader_, ErrorCode::json_top_level_separator_expected)) {
          step_ = Step::member;
        } else {
          reader_.ensure_finished();
          step_ = Step::done;
        }
        break;
      case Step::done:
        return false;
    }
  }
}

std::vector<LocaleRoot> inspect_locale_roots(io::JsonPullReader& reader,
                                             const ReaderLimits& limits) {
  expect_object_root(reader);
  reader.take();
  reader.skip_whitespace();
  if (reader.peek() == U'}') {
    reader.take();
    reader.ensure_finished();
    return {};
  }
  struct NameState {
    int64_t count = 0;
    std::optional<LocaleRoot> record;
  };
  std::unordered_map<std::string, NameState> names;
  std::vector<std::string> order;  // locale member names by first appearance
  for (;;) {
    std::string name = read_member_name(reader, limits);
    reader.expect(U":");
    reader.skip_whitespace();
    std::string locale = tabular::normalize_language_header(name);
    if (!locale.empty()) {
      auto [entry, inserted] = names.try_emplace(name);
      if (inserted) order.push_back(name);
      NameState& state = entry->second;
      // Counted for values that are no object too, so that the number agrees with the occurrence
      // SelectedRootLeaves counts: in `{"en":1,"en":{}}` the root is occurrence 2.
      ++state.count;
      if (reader.peek() == U'{') {
        state.record = LocaleRoot{std::move(locale), name, state.count};
      } else {
        // A later value that is no object cancels an earlier root of the same name:
        // `{"en":{},"en":1}` gives none.
        state.record.reset();
      }
    }
    reader.skip_value(0, limits.skip_max_depth);
    if (!take_separator(reader, ErrorCode::json_top_level_separator_expected)) break;
  }
  reader.ensure_finished();
  std::vector<LocaleRoot> roots;
  std::unordered_map<std::string, size_t> position;  // locale to its index in `roots`
  for (const std::string& name : order) {
    const std::optional<LocaleRoot>& record = names[name].record;
    if (!record) continue;
    // If names A, B and C appear in that order and A and C have the same locale, A takes index 0
    // and B index 1; C then finds index 0 and overwrites A, giving C, B.
    auto [slot, inserted] = position.try_emplace(record->locale, roots.size());
    if (inserted) {
      roots.push_back(*record);
    } else {
      roots[slot->second] = *record;
    }
  }
  return roots;
}

std::string flat_key(const std::vector<std::string>& path) {
  std::string key;
  flat_key_into(path, key);
  return key;
}

// Different paths can give the same key: the one name "a.b" and the names a, b both become "a.b".
// Uniqueness has to come from elsewhere.
void flat_key_into(const std::vector<std::string>& path, std::string& key) {
  key.clear();
  for (size_t i = 0; i < path.size(); ++i) {
    if (i) key.push_back('.');
    key += path[i];
  }
}

std::string json_path_text(const std::vector<std::string>& path) {
  std::string out;
  append_json_path(out, path);
  return out;
}

// Unlike flat_key_into this does not clear its output, so the array can be written into a larger
// text. An empty path gives "[]".
void append_json_path(std::string& out, const std::vector<std::string>& path) {
  out.push_back('[');
  for (size_t i = 0; i < path.size(); ++i) {
    if (i) out += ", ";
    text::append_json_string(out, path[i]);
  }
  out.push_back(']');
}

}  // namespace pavix::json_i18n
