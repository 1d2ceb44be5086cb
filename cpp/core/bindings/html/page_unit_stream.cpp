#include "bindings/html/page_unit_stream.hpp"

#include "pavix/common/errors.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/text.hpp"
#include "unit/tag_kind.hpp"
#include "unit_bridge/unit_conversion.hpp"

namespace nb = nanobind;

namespace pavix::html::binding {
namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;
// Units turned into records at a time: waiting units stay in the pass's spool, not here.
constexpr std::size_t kRecordsPerPull = 512;

nb::object optional_str(const std::optional<std::string>& text) {
  return text ? nb::object(py::to_str(*text)) : nb::none();
}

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

PageUnitStream::PageUnitStream(nb::object extractor, nb::handle projection)
    : extractor_(std::move(extractor)) {
  if (!projection.is_none()) projection_.emplace(projection);
}

PageUnitStream::~PageUnitStream() {
  try {
    close();
  } catch (...) {
  }
}

void PageUnitStream::close() {
  if (closed_) return;
  closed_ = true;
  finished_.clear();
  file_.reset();
  std::unique_ptr<PagePass> pass = std::move(pass_);
  if (pass) pass->close();
}

void PageUnitStream::open() {
  opened_ = true;
  nb::object filepath = extractor_.attr("filepath");
  std::string source_locale = py::utf8_copy(extractor_.attr("source_locale"));
  std::optional<std::string> target_locale;
  nb::object target = extractor_.attr("target_locale");
  if (!target.is_none()) target_locale = py::utf8_copy(target);
  if (nb::isinstance<nb::str>(filepath)) {
    const std::string path = py::utf8_copy(filepath);
    file_ = py::run_released([&] { return io::open_file_source(path); });
  } else {
    stream_ = filepath;
  }
  pass_ = std::make_unique<PagePass>(std::move(source_locale), std::move(target_locale));
  spool_directory_ = pass_->spool_directory();
  buffer_.resize(kChunkBytes);
}

void PageUnitStream::feed_chunk(const char* bytes, std::size_t size) {
  if (size == 0) {
    ended_ = true;
    pass_->finish();
  } else {
    pass_->feed(bytes, size);
  }
}

void PageUnitStream::take_ready() {
  // A failure takes the place of the next unit.
  try {
    for (std::size_t taken = 0; taken < kRecordsPerPull; ++taken) {
      std::optional<NumberedUnit> numbered = pass_->next();
      if (!numbered) break;
      finished_.push_back({std::move(numbered->id), unit_record(std::move(numbered->unit)), {}});
    }
  } catch (...) {
    finished_.push_back({{}, {}, std::current_exception()});
  }
}

void PageUnitStream::project_new(std::size_t first) {
  if (!projection_ || !projection_->active() || first == finished_.size()) return;
  projection_->prepare();
  std::exception_ptr failure;
  std::size_t failed_at = finished_.size();
  py::run_released([&] {
    for (std::size_t i = first; i < finished_.size(); ++i) {
      if (finished_[i].error) break;
      try {
        projection_->project_one(finished_[i].record);
      } catch (...) {
        failure = std::current_exception();
        failed_at = i;
        break;
      }
    }
  });
  if (!failure) return;
  // The units before the failing one are handed out first; the pass ends with its error.
  finished_.resize(failed_at);
  finished_.push_back({{}, {}, failure});
}

bool PageUnitStream::pull() {
  const std::size_t first = finished_.size();
  py::run_released([&] { take_ready(); });
  if (finished_.size() == first) {
    if (ended_) return false;
    if (file_) {
      py::run_released([&] {
        const std::size_t got = file_->read(buffer_.data(), buffer_.size());
        feed_chunk(buffer_.data(), got);
        take_ready();
      });
    } else {
      nb::object chunk = stream_.attr("read")(kChunkBytes);
      if (!nb::isinstance<nb::bytes>(chunk)) {
        throw nb::type_error("the HTML stream's read() must return bytes");
      }
      const nb::bytes bytes = nb::borrow<nb::bytes>(chunk);
      const std::string copy(bytes.c_str(), bytes.size());
      py::run_released([&] {
        feed_chunk(copy.data(), copy.size());
        take_ready();
      });
    }
  }
  publish_languages();
  project_new(first);
  return true;
}

void PageUnitStream::publish_languages() {
  if (languages_published_ || !pass_->languages_known()) return;
  languages_published_ = true;
  const PageLanguages& languages = pass_->languages();
  extractor_.attr("source_locale") = py::to_str(languages.source_locale);
  extractor_.attr("source_language") = optional_str(languages.source_language);
  extractor_.attr("target_language") = optional_str(languages.target_language);
}

nb::object PageUnitStream::next() {
  if (closed_) return nb::object();
  try {
    if (!opened_) open();
    while (finished_.empty()) {
      if (!pull()) {
        close();
        return nb::object();
      }
    }
    Finished unit = std::move(finished_.front());
    finished_.pop_front();
    if (unit.error) std::rethrow_exception(unit.error);
    nb::object id = py::to_str(unit.id);
    const auto classes = nativeformat::load_data_classes();
    nb::object data = py::checked(nativeformat::build_data_object(classes, unit.record));
    return py::checked(PyTuple_Pack(2, id.ptr(), data.ptr()));
  } catch (...) {
    close();
    throw;
  }
}

}  // namespace pavix::html::binding
