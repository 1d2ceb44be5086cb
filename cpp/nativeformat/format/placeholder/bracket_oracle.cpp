/*
 * Finds the bracket that closes an opening bracket, or the limit it breaks, by moving one shared
 * pass through the text as far as each question needs. The scan drops the starts behind its
 * question, then advances until its own start has an event; on the way new starts begin to wait
 * and waiting ones are resolved. Questions must not go backwards, because dropped starts cannot be
 * answered again.
 */
#include "placeholder/bracket_oracle.hpp"

#include <algorithm>
#include <utility>

namespace pavix::placeholder {
namespace {

constexpr std::size_t kOutside = 0;
constexpr std::size_t kInApostrophes = 1;
constexpr std::size_t kInQuotes = 2;

}  // namespace

BracketOracle::BracketOracle(std::string_view text, char open, char close,
                             const PlaceholderOptions& options)
    : text_(text),
      open_(open),
      close_(close),
      max_bytes_(options.max_placeholder_bytes),
      max_nesting_(options.max_nesting) {}

// Serials keep counting while the deque loses its front, so the index is relative: after 5 starts
// are dropped, serial 7 is at index 2.
BracketOracle::Start* BracketOracle::find(std::uint64_t serial) {
  if (serial < first_serial_) return nullptr;  // behind the queries: nobody asks any more
  return &starts_[serial - first_serial_];
}

// A start keeps its first event, so one already found too deep is not marked closed when its
// bracket comes later.
void BracketOracle::resolve(Walk& walk, std::size_t group, Event event, std::size_t at) {
  Group& resolved = walk.groups[group];
  const std::size_t end =
      group + 1 < walk.groups.size() ? walk.groups[group + 1].begin : walk.waiting.size();
  for (std::size_t i = resolved.settled; i < end; ++i) {
    Start* start = find(walk.waiting[i]);
    if (start && start->event == Event::pending) {
      start->event = event;
      start->event_at = at;
    }
  }
  resolved.settled = end;
}

void BracketOracle::wait(Walk& walk, std::uint64_t serial) {
  auto& waiting = walk.waiting;
  if (walk.groups.empty() || walk.groups.back().level < walk.depth) {
    walk.groups.push_back(Group{walk.depth, waiting.size(), waiting.size()});
  }
  // Starts left behind by the questions are settled too; once they make up most of the top
  // group they are dropped, so a long unclosed stretch does not pile them up.
  Group& top = walk.groups.back();
  while (top.settled < waiting.size() && waiting[top.settled] < first_serial_) ++top.settled;
  const std::size_t settled = top.settled - top.begin;
  // Erasing here moves fewer entries than it removes, which keeps the total cost linear; the floor
  // of 64 avoids many tiny erasures.
  if (settled > 64 && settled > waiting.size() - top.settled) {
    waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(top.begin),
                  waiting.begin() + static_cast<std::ptrdiff_t>(top.settled));
    top.settled = top.begin;
  }
  waiting.push_back(serial);
}

void BracketOracle::advance() {
  const std::size_t at = frontier_++;
  const char c = text_[at];
  Walk& walk = walks_[walk_in_state_[kOutside]];
  // Brackets before the current question will never be asked about.
  const bool may_be_asked = at >= last_query_;
  const auto new_start = [&] {
    starts_.push_back(Start{at});
    return first_serial_ + starts_.size() - 1;
  };
  // An escaped opening bracket leaves the depth alone, yet its start waits at the current depth:
  // at depth 2, the next closing bracket met at depth 2 ends it too.
  if (escaped_) {
    escaped_ = false;
    // A scan may still start here: it counts this bracket, the walk it joins does not.
    if (c == open_ && may_be_asked) wait(walk, new_start());
    return;
  }
  switch (c) {
    case '\\':
      escaped_ = true;
      return;
    case '\'':
      // Swapping indexes changes which walk counts brackets; the walk now inside the quotes keeps
      // its depth and waiting starts until it comes out again.
      std::swap(walk_in_state_[kOutside], walk_in_state_[kInApostrophes]);
      return;
    case '"':
      std::swap(walk_in_state_[kOutside], walk_in_state_[kInQuotes]);
      return;
    default:
      break;
  }
  if (c == open_) {
    ++walk.depth;
    if (walk.depth >= max_nesting_) {
      // A start at level L is depth - L + 1 deep in its own scan. With a limit of 3, reaching
      // depth 5 breaks level 2, which is then 4 deep.
      const std::uint64_t broken = walk.depth - max_nesting_;
      auto group =
          std::lower_bound(walk.groups.begin(), walk.groups.end(), broken,
                           [](const Group& g, std::uint64_t level) { return g.level < level; });
      if (group != walk.groups.end() && group->level == broken) {
        resolve(walk, static_cast<std::size_t>(group - walk.groups.begin()), Event::too_deep, at);
      }
    }
    if (may_be_asked) wait(walk, new_start());
  } else if (c == close_) {
    // The group goes before the depth drops, so no level is left above the depth. A stray closing
    // bracket at depth 0 leaves it at 0.
    if (!walk.groups.empty() && walk.groups.back().level == walk.depth) {
      resolve(walk, walk.groups.size() - 1, Event::closed, at);
      walk.waiting.resize(walk.groups.back().begin);
      walk.groups.pop_back();
    }
    if (walk.depth > 0) --walk.depth;
  }
}

void BracketOracle::skip_to(std::size_t to) {
  for (Walk& walk : walks_) {
    walk.depth = 0;
    walk.groups.clear();
    walk.waiting.clear();
  }
  for (std::size_t at = frontier_; at < to; ++at) {
    const char c = text_[at];
    if (escaped_) {
      escaped_ = false;
    } else if (c == '\\') {
      escaped_ = true;
    } else if (c == '\'') {
      std::swap(walk_in_state_[kOutside], walk_in_state_[kInApostrophes]);
    } else if (c == '"') {
      std::swap(walk_in_state_[kOutside], walk_in_state_[kInQuotes]);
    }
  }
  frontier_ = std::max(frontier_, to);
}

BracketOracle::Answer BracketOracle::scan(std::size_t at) {
  last_query_ = at;
  while (!starts_.empty() && starts_.front().at < at) {
    starts_.pop_front();
    ++first_serial_;
  }
  if (starts_.empty()) skip_to(at);
  while (frontier_ <= at) advance();
  Start& start = starts_.front();  // `at` holds an opening bracket, so it has a start

  // Comparing first avoids overflow in the addition when the limit is huge. With a limit of 10 in
  // a longer text, a scan from 5 may reach byte 15 but not 16.
  const std::uint64_t room = max_bytes_ >= text_.size() ? text_.size() : max_bytes_ + 1;
  const std::size_t limit_at = at + room;  // first byte a scan from `at` may not reach
  const std::size_t stop = std::min(limit_at, text_.size());
  while (start.event == Event::pending && frontier_ < stop) advance();

  if (start.event != Event::pending && start.event_at < limit_at) {
    if (start.event == Event::too_deep) return {Answer::Kind::too_deep};
    return {Answer::Kind::closed, start.event_at};
  }
  // The start is still unanswered: text beyond the limit means the size stopped the scan,
  // otherwise the text ended first.
  if (limit_at < text_.size()) return {Answer::Kind::too_large};
  return {Answer::Kind::unclosed};
}

std::optional<std::size_t> BracketOracle::result(std::size_t at, Answer answer) const {
  switch (answer.kind) {
    case Answer::Kind::closed:
      return answer.close_at;
    case Answer::Kind::too_large:
      throw placeholder_too_large(at, max_bytes_);
    case Answer::Kind::too_deep:
      throw nesting_too_deep(at, max_nesting_);
    case Answer::Kind::unclosed:
      break;
  }
  return std::nullopt;
}

}  // namespace pavix::placeholder
