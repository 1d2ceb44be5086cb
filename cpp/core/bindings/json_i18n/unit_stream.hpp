// The units of one JSON i18n extraction run: the source leaves, keyed in the source scope of
// the run's target index, each made into a Data with its targets. The stream owns the index:
// exhaustion, a failure, close() and destruction close the file and remove the index.
#pragma once

#include <nanobind/nanobind.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bindings/json_i18n/leaf_iterators.hpp"
#include "bindings/json_i18n/target_index_object.hpp"

namespace pavix::json_i18n::binding {

class UnitStream {
 public:
  // `root` is None for a whole source file, else the LocaleRoot whose leaves are the source.
  // `target_files` lists the run's target locales in order; `target_locale` None selects
  // multi-target mode.
  UnitStream(nanobind::object index, nanobind::object filepath, nanobind::object root,
             nanobind::list target_files, nanobind::object target_locale);
  ~UnitStream();

  nanobind::object next();
  void close();

 private:
  nanobind::object make_data(const std::string& key);

  nanobind::object index_object_;
  IndexObject* index_;
  std::unique_ptr<LeafIterator> leaves_;
  std::vector<std::string> target_files_;
  std::vector<nanobind::object> target_file_names_;
  std::optional<std::string> target_locale_;
  std::vector<std::pair<std::string, std::string>> found_;
  nanobind::object data_class_, target_data_class_, meta_class_;
  nanobind::object translated_, new_;
  nanobind::object input_format_key_, json_path_key_, json_i18n_value_;
  bool closed_ = false;
};

}  // namespace pavix::json_i18n::binding
