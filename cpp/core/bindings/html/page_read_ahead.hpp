// A page file read a few batches of finished units ahead of the interpreter: one thread
// parses the page and turns its units into records, a second one projects their
// placeholders (when asked), and the interpreter only builds the objects, so the three run
// side by side. The threads never touch interpreter objects; the batches each may hold are
// bounded, so memory stays as flat as in a pass read in turn.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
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

  // Starts reading `file` into `pass` at once; both must outlive this object.
  PageReadAhead(PagePass& pass, io::ByteSource& file, Projection projection);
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
  // Batches handed from one side to the next; `ended` once the last one was put.
  struct Queue {
    std::deque<std::vector<FinishedUnit>> batches;
    bool ended = false;
  };

  void parse();
  void project();
  // Waits for room in `queue`, then puts `batch` (`last`: nothing follows); false when
  // stopped.
  bool put(Queue& queue, std::vector<FinishedUnit> batch, bool last);
  // Waits for the next batch of `queue`; none at its end or when stopped.
  std::optional<std::vector<FinishedUnit>> get(Queue& queue);

  PagePass& pass_;
  io::ByteSource& file_;
  Projection projection_;
  std::mutex mutex_;
  std::condition_variable changed_;
  Queue parsed_, projected_;                       // under the mutex
  std::optional<PageLanguages> shared_languages_;  // under the mutex
  std::optional<PageLanguages> languages_;         // the consumer's copy
  bool stopping_ = false;                          // under the mutex
  std::thread parser_, projector_;
};

}  // namespace pavix::html::binding
