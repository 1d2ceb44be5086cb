// Answers the bracket scan for many starting brackets of one text in linear time overall.
//
// Scanning afresh from every opening bracket costs up to the size limit each time, so a text
// of many short unclosed or rejected fields (such as "{\{\{...}" blocks) would be scanned
// quadratically. The scan's backslash escapes read the same from any starting bracket, and a
// quote character permutes the three quote states (outside, in '...', in "..."), so scans
// never merge or split: every scan follows one of three walks through the text. One forward
// pass keeps, per walk, the bracket depth and the starts still waiting for their closing
// bracket or for the depth that breaks the nesting limit; each start's answer is then
// exactly the one a fresh scan would give.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "placeholder/error.hpp"
#include "placeholder/options.hpp"

namespace pavix::placeholder {

class BracketOracle {
 public:
  BracketOracle(std::string_view text, char open, char close, const PlaceholderOptions& options);

  // Whether `scan(at)` may be asked: `at` holds the opening bracket and is not before an
  // earlier question.
  bool accepts(std::size_t at) const {
    return at >= last_query_ && at < text_.size() && text_[at] == open_;
  }

  // The answer of scan_brackets(text, at, at, open, close, options), for an accepted `at`:
  // the closing bracket, the end of the text, or the limit that a scan from `at` breaks.
  struct Answer {
    enum class Kind : std::uint8_t { closed, unclosed, too_large, too_deep };
    Kind kind;
    std::size_t close_at = 0;
  };
  Answer scan(std::size_t at);

  // The same answer in the form scan_brackets gives it (throwing its errors).
  std::optional<std::size_t> result(std::size_t at, Answer answer) const;

 private:
  enum class Event : std::uint8_t { pending, closed, too_deep };
  struct Start {
    std::size_t at;
    Event event = Event::pending;
    std::size_t event_at = 0;
  };
  // Starts that wait at one depth of a walk: they close at the next closing bracket met at
  // that depth, and break the nesting limit when the depth grows by the limit above it. A
  // group's starts are a stretch of the walk's `waiting` list, from `begin` up to the next
  // group; those before `settled` are answered or no longer asked about.
  struct Group {
    std::uint64_t level;
    std::size_t begin;
    std::size_t settled;
  };
  struct Walk {
    std::uint64_t depth = 0;
    std::vector<Group> groups;           // ascending levels, none above `depth`
    std::vector<std::uint64_t> waiting;  // start serials
  };

  void advance();
  // Moves the pass on to `to` while no start waits: only escapes and quotes matter then,
  // because depths count only relative to a waiting start.
  void skip_to(std::size_t to);
  void wait(Walk& walk, std::uint64_t serial);
  void resolve(Walk& walk, std::size_t group, Event event, std::size_t at);
  Start* find(std::uint64_t serial);

  std::string_view text_;
  char open_;
  char close_;
  std::uint64_t max_bytes_;
  std::uint64_t max_nesting_;

  std::size_t last_query_ = 0;
  std::size_t frontier_ = 0;  // next byte of the forward pass
  bool escaped_ = false;
  // The walk in each quote state: outside, in '...', in "...".
  std::array<std::uint8_t, 3> walk_in_state_{0, 1, 2};
  std::array<Walk, 3> walks_;
  std::deque<Start> starts_;  // every opening bracket passed and not yet behind the queries
  std::uint64_t first_serial_ = 0;
};

}  // namespace pavix::placeholder
