/*
 * Runs a page through three stages on threads of their own: one thread parses the file into
 * numbered batches, projector threads work on a whole batch each, and take() hands the batches out
 * by number. The stages meet under one mutex and one condition variable, and the distance between
 * made_ and taken_ bounds what is on its way. Without projections the parser puts its batches
 * straight into ready_. A failure travels as the last entry of a batch, so it reaches the consumer
 * after the units before it.
 */
#include "bindings/html/page_read_ahead.hpp"

#include <algorithm>

#include "pavix/common/errors.hpp"
#include "unit/tag_kind.hpp"

namespace pavix::html::binding {
namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;
// Units per batch, and the batches on their way before the interpreter takes them.
constexpr std::size_t kUnitsPerBatch = 128;
constexpr std::size_t kBatchesAhead = 16;
// Projection costs more per unit than the parse: it gets more threads, each with a
// projection of its own (a projection is used by one thread at a time).
constexpr unsigned kMostProjectors = 3;

unit::TagMapEntry tag_map_entry(inline_codes::InlineCode&& code) {
  unit::TagMapEntry entry;
  entry.kind = unit::parse_tag_kind(code.type);
  if (entry.kind == unit::kInvalidTagKind) {
    throw RuntimeError("HTML reader made an inline code of an unknown kind: " + code.type);
  }
  entry.id = code.id;
  entry.attributes = std::move(code.attributes);
  entry.attribute_data = std::move(code.attribute_data);
  entry.position = static_cast<std::int64_t>(code.position);
  entry.order = static_cast<std::int64_t>(code.order);
  entry.pair_id = std::move(code.pair_id);
  entry.original_name = std::move(code.original_name);
  entry.original_text = std::move(code.original_text);
  return entry;
}

}  // namespace

unit::UnitRecord unit_record(PageUnit&& unit) {
  unit::UnitRecord record;
  record.source = std::move(unit.source);
  if (unit.content.structured) {
    unit::TagsRecord& tags = record.tags.emplace();
    tags.source_tag_map.reserve(unit.content.codes.size());
    for (auto& code : unit.content.codes) {
      // The key is copied before the code is handed over as an rvalue, so it does not depend on
      // the order in which the arguments are evaluated.
      std::string key = code.id;
      tags.source_tag_map.emplace_back(std::move(key), tag_map_entry(std::move(code)));
    }
    tags.source_parts.reserve(unit.content.parts.size());
    for (auto& part : unit.content.parts) {
      tags.source_parts.push_back({part.is_code, std::move(part.value)});
    }
  }
  if (!unit.meta_name.empty()) record.extensions.emplace_back("meta_name", unit.meta_name);
  return record;
}

void take_ready(PagePass& pass, std::size_t most, std::vector<FinishedUnit>& out) {
  try {
    for (std::size_t taken = 0; taken < most; ++taken) {
      std::optional<NumberedUnit> numbered = pass.next();
      if (!numbered) break;
      out.push_back({std::move(numbered->id), unit_record(std::move(numbered->unit)), {}});
    }
  } catch (...) {
    // If the third next() throws, `out` gains two units and then this entry; nothing already taken
    // is lost.
    out.push_back({{}, {}, std::current_exception()});
  }
}

PageReadAhead::PageReadAhead(PagePass& pass, io::ByteSource& file,
                             std::vector<Projection> projections)
    : pass_(pass), file_(file), projections_(std::move(projections)) {
  try {
    threads_.emplace_back([this] { parse(); });
    for (const Projection& projection : projections_) {
      threads_.emplace_back([this, &projection] { project(projection); });
    }
  } catch (...) {
    // The destructor does not run when a constructor throws, and destroying a joinable std::thread
    // ends the process, so the threads already started are joined here.
    stop();
    throw;
  }
}

unsigned PageReadAhead::projector_count() {
  // With 4 hardware threads this gives 2, with 16 it gives 3; an unknown count is reported as 0
  // and gives 1.
  return std::clamp(std::thread::hardware_concurrency() / 2, 1u, kMostProjectors);
}

PageReadAhead::~PageReadAhead() {
  stop();
}

void PageReadAhead::stop() {
  {
    // Set under the mutex so that a thread between checking its condition and going to sleep
    // cannot miss the wake-up.
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& thread : threads_) {
    // The check lets stop() be called again, as the destructor does after an explicit stop.
    if (thread.joinable()) thread.join();
  }
}

void PageReadAhead::parse() {
  std::string buffer(kChunkBytes, '\0');
  bool input_ended = false;
  for (;;) {
    std::vector<FinishedUnit> batch;
    try {
      // Units left from the last chunk go first: a chunk that made 300 units ready gives batches
      // of 128, 128 and 44 before the file is read again.
      take_ready(pass_, kUnitsPerBatch, batch);
      while (batch.empty() && !input_ended) {
        const std::size_t got = file_.read(buffer.data(), buffer.size());
        if (got == 0) {
          input_ended = true;
          pass_.finish();
        } else {
          pass_.feed(buffer.data(), got);
        }
        take_ready(pass_, kUnitsPerBatch, batch);
      }
    } catch (...) {
      // Reading and feeding happen only while the batch is empty, so a failure there makes a batch
      // of this one entry.
      batch.push_back({{}, {}, std::current_exception()});
    }
    const bool last = batch.empty() || batch.back().error;
    std::unique_lock lock(mutex_);
    // Counts batches waiting, being projected and ready alike: with 20 made and 4 taken the parser
    // sleeps until a fifth is taken.
    changed_.wait(lock, [&] { return stopping_ || made_ - taken_ < kBatchesAhead; });
    if (stopping_) return;
    // Only this thread uses the pass, so the consumer gets a copy, shared under the same lock as
    // the batch and thus no later than it.
    if (!shared_languages_ && pass_.languages_known()) shared_languages_ = pass_.languages();
    // An empty batch gets no number; otherwise take() would hand it out like any other.
    if (!batch.empty()) {
      if (!projections_.empty()) {
        parsed_.push_back({made_++, std::move(batch)});
      } else {
        ready_.emplace(made_++, std::move(batch));
      }
    }
    if (last) parse_ended_ = true;
    lock.unlock();
    changed_.notify_all();
    if (last) return;
  }
}

void PageReadAhead::project(const Projection& projection) {
  for (;;) {
    Batch batch;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || !parsed_.empty() || parse_ended_; });
      // The end of the parse alone does not stop a projector: it leaves once the queue is empty
      // too.
      if (stopping_ || parsed_.empty()) return;
      batch = std::move(parsed_.front());
      parsed_.pop_front();
    }
    auto& units = batch.units;
    for (std::size_t i = 0; i < units.size(); ++i) {
      if (units[i].error) break;
      try {
        projection(units[i].record);
      } catch (...) {
        // The units before the failing one come out first; the pass ends with its error.
        units.resize(i);
        units.push_back({{}, {}, std::current_exception()});
        break;
      }
    }
    {
      const std::lock_guard lock(mutex_);
      // Projectors may finish out of order; the sequence number as key restores the page's order.
      ready_.emplace(batch.sequence, std::move(units));
    }
    changed_.notify_all();
  }
}

std::vector<FinishedUnit> PageReadAhead::take() {
  std::unique_lock lock(mutex_);
  // If batch 5 is ready before batch 4, this still waits for 4. The page is over when the parser
  // is done and every numbered batch was taken.
  changed_.wait(lock, [&] {
    return stopping_ || ready_.contains(taken_) || (parse_ended_ && taken_ == made_);
  });
  if (shared_languages_ && !languages_) languages_ = shared_languages_;
  const auto found = ready_.find(taken_);
  if (found == ready_.end()) return {};
  std::vector<FinishedUnit> batch = std::move(found->second);
  ready_.erase(found);
  ++taken_;
  lock.unlock();
  // The raised taken_ may let the parser go on. All waiters share one condition variable, so
  // waking just one could pick a thread that has nothing to do.
  changed_.notify_all();
  return batch;
}

}  // namespace pavix::html::binding
