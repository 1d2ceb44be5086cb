/*
 * Stores target texts under unique keys for Python and looks them up again, on top of a
 * TargetIndex. The two add methods walk a file's leaves and store each one under its key;
 * targets_for() reads the stored texts back by locale. Lookups and stores reach the database
 * through index(), which raises once close() has run, and database() turns engine failures into
 * Python exceptions.
 */
#include "bindings/json_i18n/target_index_object.hpp"

#include "bindings/json_i18n/leaf_iterators.hpp"
#include "bindings/json_i18n/leaf_source.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/text.hpp"

namespace nb = nanobind;

namespace pavix::json_i18n::binding {
namespace {

template <class Step>
decltype(auto) database(Step&& step) {
  return translated(std::forward<Step>(step));
}

}  // namespace

IndexObject::IndexObject() {
  index_ = database([] { return std::make_unique<TargetIndex>(); });
}

IndexObject::~IndexObject() {
  try {
    close();
  } catch (...) {
    PyErr_Clear();
  }
}

TargetIndex& IndexObject::index() {
  if (!index_) throw_error(ErrorCode::json_i18n_index_closed);
  return *index_;
}

void IndexObject::close() {
  // Moved out first, so the object counts as closed even when closing the database raises.
  std::unique_ptr<TargetIndex> index = std::move(index_);
  if (index) database([&] { index->close(); });
}

std::string IndexObject::unique_key(std::string_view scope, std::string_view flat_key) {
  TargetIndex& target = index();
  return database([&] { return target.unique_key(scope, flat_key); });
}

int64_t IndexObject::next_suffix(std::string_view scope, std::string_view flat_key) {
  TargetIndex& target = index();
  return database([&] { return target.next_suffix(scope, flat_key); });
}

std::uint64_t IndexObject::add_target_file(nb::handle locale, nb::handle filepath) {
  py::TextReader texts;
  const std::string locale_text(texts.text(locale));
  const std::string scope = target_scope(locale_text);
  TargetIndex& target = index();
  LeafCursor leaves(file_opener(filepath), current_reading());
  leaves.key_with(target, scope);
  // Reading and storing touch no interpreter object: the whole file goes without the lock.
  database([&] {
    // Released inside database(), so the lock is held again when a failure is turned into a Python
    // exception. The cursor and the native strings are prepared above because that needs the lock.
    py::run_released([&] {
      while (leaves.advance()) target.store_target(leaves.key(), locale_text, leaves.text());
      target.drop_scope(scope);
    });
  });
  return leaves.skipped();
}

std::uint64_t IndexObject::add_multilingual_targets(nb::handle filepath, nb::handle roots) {
  py::TextReader texts;
  nb::dict selections;
  std::vector<std::string> locales;
  for (nb::handle root : roots) {
    nb::object locale = root.attr("locale");
    selections[nb::make_tuple(root.attr("member_name"), root.attr("occurrence"))] = locale;
    locales.emplace_back(texts.text(locale));
  }
  TargetIndex& target = index();
  LeafCursor leaves(file_opener(filepath), current_reading(), read_selections(selections));
  database([&] {
    py::run_released([&] {
      while (leaves.advance()) {
        const std::string& locale = leaves.selection();
        // The scope follows the leaf's locale, so the key is made per leaf instead of through
        // key_with(), which takes a single scope.
        const std::string key = target.unique_key(target_scope(locale), flat_key(leaves.path()));
        target.store_target(key, locale, leaves.text());
      }
      // Done after the whole walk because two roots may share a locale, and so a scope that the
      // later root's leaves still need.
      for (const std::string& locale : locales) target.drop_scope(target_scope(locale));
    });
  });
  return leaves.skipped();
}

nb::dict IndexObject::targets_for(nb::handle flat_key) {
  py::TextReader texts;
  std::string_view key = texts.text(flat_key);
  std::vector<std::pair<std::string, std::string>> rows;
  TargetIndex& target = index();
  database([&] { target.targets_for(key, rows); });
  // If a locale occurs in several rows, the last one wins.
  nb::dict result;
  for (const auto& [locale, text] : rows)
    result[py::to_str_keeping_surrogates(locale)] = py::to_str_keeping_surrogates(text);
  return result;
}

}  // namespace pavix::json_i18n::binding
