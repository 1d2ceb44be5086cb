#include "bindings/html/page_unit_stream.hpp"

#include "bindings/inline_codes/segment_records.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/keyword_call.hpp"
#include "pavix/py/module_attribute.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/text.hpp"

namespace nb = nanobind;

namespace pavix::html::binding {
namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

const py::ModuleAttribute kData{"pavix.data.structure", "Data"};
const py::ModuleAttribute kTags{"pavix.data.structure", "Tags"};

nb::object optional_str(const std::optional<std::string>& text) {
  return text ? nb::object(py::to_str(*text)) : nb::none();
}

}  // namespace

PageUnitStream::~PageUnitStream() {
  try {
    close();
  } catch (...) {
  }
}

void PageUnitStream::close() {
  if (closed_) return;
  closed_ = true;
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

bool PageUnitStream::pull() {
  if (ended_) return false;
  if (file_) {
    py::run_released([&] {
      const std::size_t got = file_->read(buffer_.data(), buffer_.size());
      if (got == 0) {
        ended_ = true;
        pass_->finish();
      } else {
        pass_->feed(buffer_.data(), got);
      }
    });
  } else {
    nb::object chunk = stream_.attr("read")(kChunkBytes);
    if (!nb::isinstance<nb::bytes>(chunk)) {
      throw nb::type_error("the HTML stream's read() must return bytes");
    }
    const nb::bytes bytes = nb::borrow<nb::bytes>(chunk);
    const std::string copy(bytes.c_str(), bytes.size());
    py::run_released([&] {
      if (copy.empty()) {
        ended_ = true;
        pass_->finish();
      } else {
        pass_->feed(copy.data(), copy.size());
      }
    });
  }
  publish_languages();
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
    for (;;) {
      std::optional<NumberedUnit> numbered = pass_->next();
      if (!numbered) {
        if (!pull()) {
          close();
          return nb::object();
        }
        continue;
      }
      const PageUnit& unit = numbered->unit;
      nb::object tags = nb::none();
      if (unit.content.structured) {
        if (!records_) records_.emplace();
        auto& records = *records_;
        nb::object tag_map = records.tag_map(unit.content);
        nb::object parts = records.parts(unit.content);
        nb::dict target_map;
        nb::list target_parts;
        static const py::KeywordNames kTagNames{"source_tag_map", "target_tag_map", "source_parts",
                                                "target_parts"};
        tags = py::checked(py::call_by_keywords(
            py::current_value(kTags).ptr(), kTagNames,
            {tag_map.ptr(), target_map.ptr(), parts.ptr(), target_parts.ptr()}));
      }
      nb::dict extensions;
      if (!unit.meta_name.empty()) extensions["meta_name"] = py::to_str(unit.meta_name);
      nb::object source = py::to_str(unit.source);
      static const py::KeywordNames kNames{"source", "tags", "extensions"};
      nb::object data = py::checked(py::call_by_keywords(
          py::current_value(kData).ptr(), kNames, {source.ptr(), tags.ptr(), extensions.ptr()}));
      return nb::make_tuple(py::to_str(numbered->id), data);
    }
  } catch (...) {
    close();
    throw;
  }
}

}  // namespace pavix::html::binding
