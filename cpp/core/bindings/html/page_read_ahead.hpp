// A page file read a few batches of finished units ahead of the interpreter: one thread
// parses the page and turns its units into records, a few more project their placeholders
// (when asked), each a whole batch at a time, and the interpreter takes the batches in the
// order they were parsed and only builds the objects. The threads never touch interpreter
// objects; the batches on their way are bounded, so memory stays as flat as in a pass read
// in turn.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "html/page_pass.hpp"
#include "pavix/io/byte_source.hpp"
#include "unit/unit_record.hpp"

namespace pavix::html::binding {

// A finished unit, or the failure that ends the pass at this place (`error` set).
struct FinishedUnit {
  std::string id;
  unit::UnitRecord record;
  std::exception_ptr error;
};

// The record of a unit as the data model holds it.
unit::UnitRecord unit_record(PageUnit&& unit);

// Up to `most` ready units of `pass` appended to `out` as records; a failure of the pass is
// appended in the place of the next unit.
void take_ready(PagePass& pass, std::size_t most, std::vector<FinishedUnit>& out);

class PageReadAhead {
 public:
  // Projects one record in place; may throw (the pass then ends there). Empty: none.
  using Projection = std::function<void(unit::UnitRecord&)>;

  // Starts reading `file` into `pass` at once, with one projecting thread per projection
  // (none: the records as read); `pass` and `file` must outlive this object.
  PageReadAhead(PagePass& pass, io::ByteSource& file, std::vector<Projection> projections);
  // How many projections a reader should give: threads the machine can spare, at most 3.
  static unsigned projector_count();
  ~PageReadAhead();
  PageReadAhead(const PageReadAhead&) = delete;
  PageReadAhead& operator=(const PageReadAhead&) = delete;

  // The next batch (call without the interpreter lock: it waits); empty once the page ended.
  std::vector<FinishedUnit> take();
  // The page's locales, once its root element has been seen by the time of the last take().
  const std::optional<PageLanguages>& languages() const { return languages_; }
  // Stops the thread and waits for it; the pass may then be closed.
  void stop();

 private:
  struct Batch {
    std::size_t sequence;
    std::vector<FinishedUnit> units;
  };

  void parse();
  void project(const Projection& projection);

  PagePass& pass_;
  io::ByteSource& file_;
  std::vector<Projection> projections_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Under the mutex: batches waiting for a projector, batches ready by sequence number, how
  // many the parser made and the interpreter took, and whether the parser is done.
  std::deque<Batch> parsed_;
  std::map<std::size_t, std::vector<FinishedUnit>> ready_;
  std::size_t made_ = 0, taken_ = 0;
  bool parse_ended_ = false, stopping_ = false;
  std::optional<PageLanguages> shared_languages_;
  std::optional<PageLanguages> languages_;  // the consumer's copy
  std::vector<std::thread> threads_;
};

}  // namespace pavix::html::binding
