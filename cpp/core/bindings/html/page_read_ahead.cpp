#include "bindings/html/page_read_ahead.hpp"

#include "pavix/common/errors.hpp"
#include "unit/tag_kind.hpp"

namespace pavix::html::binding {
namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;
// Units per batch, and the batches the thread may hold before the interpreter takes them.
constexpr std::size_t kUnitsPerBatch = 128;
constexpr std::size_t kBatchesAhead = 8;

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
    out.push_back({{}, {}, std::current_exception()});
  }
}

PageReadAhead::PageReadAhead(PagePass& pass, io::ByteSource& file, Projection projection)
    : pass_(pass), file_(file), projection_(std::move(projection)) {
  parser_ = std::thread([this] { parse(); });
  if (projection_) {
    try {
      projector_ = std::thread([this] { project(); });
    } catch (...) {
      stop();
      throw;
    }
  }
}

PageReadAhead::~PageReadAhead() {
  stop();
}

void PageReadAhead::stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (parser_.joinable()) parser_.join();
  if (projector_.joinable()) projector_.join();
}

bool PageReadAhead::put(Queue& queue, std::vector<FinishedUnit> batch, bool last) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return stopping_ || queue.batches.size() < kBatchesAhead; });
  if (stopping_) return false;
  if (!batch.empty()) queue.batches.push_back(std::move(batch));
  if (last) queue.ended = true;
  lock.unlock();
  changed_.notify_all();
  return true;
}

std::optional<std::vector<FinishedUnit>> PageReadAhead::get(Queue& queue) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return stopping_ || !queue.batches.empty() || queue.ended; });
  if (stopping_ || queue.batches.empty()) return std::nullopt;
  std::vector<FinishedUnit> batch = std::move(queue.batches.front());
  queue.batches.pop_front();
  lock.unlock();
  changed_.notify_all();
  return batch;
}

void PageReadAhead::parse() {
  std::string buffer(kChunkBytes, '\0');
  bool input_ended = false;
  for (;;) {
    std::vector<FinishedUnit> batch;
    batch.reserve(kUnitsPerBatch);
    try {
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
      batch.push_back({{}, {}, std::current_exception()});
    }
    if (pass_.languages_known()) {
      const std::lock_guard lock(mutex_);
      if (!shared_languages_) shared_languages_ = pass_.languages();
    }
    const bool last = batch.empty() || batch.back().error;
    if (!put(parsed_, std::move(batch), last) || last) return;
  }
}

void PageReadAhead::project() {
  for (;;) {
    std::optional<std::vector<FinishedUnit>> batch = get(parsed_);
    if (!batch) {
      put(projected_, {}, true);
      return;
    }
    for (std::size_t i = 0; i < batch->size(); ++i) {
      if ((*batch)[i].error) break;
      try {
        projection_((*batch)[i].record);
      } catch (...) {
        // The units before the failing one come out first; the pass ends with its error.
        batch->resize(i);
        batch->push_back({{}, {}, std::current_exception()});
        break;
      }
    }
    const bool last = !batch->empty() && batch->back().error;
    if (!put(projected_, std::move(*batch), last) || last) return;
  }
}

std::vector<FinishedUnit> PageReadAhead::take() {
  std::optional<std::vector<FinishedUnit>> batch = get(projection_ ? projected_ : parsed_);
  {
    const std::lock_guard lock(mutex_);
    if (shared_languages_ && !languages_) languages_ = shared_languages_;
  }
  return batch ? std::move(*batch) : std::vector<FinishedUnit>{};
}

}  // namespace pavix::html::binding
