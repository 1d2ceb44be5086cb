/*
 * Turns one sheet row into a (unit id, Data) tuple, or into a dict of such tuples keyed by target
 * locale. The constructor reads the Python layout once into plain column indexes, and both build
 * calls then go through build_with, differing only in the target column they pass. Building
 * changes no member, so rows can be built in any order.
 */
#include "bindings/tabular/unit_builder.hpp"

#include "pavix/py/argument_checks.hpp"
#include "pavix/py/text.hpp"
#include "record_binding/record_building.hpp"

namespace nb = nanobind;

namespace pavix::tabular::binding {
namespace {

long long column_of(nb::handle value) {
  return nb::cast<long long>(value);  // a non-integer raises TypeError
}

// (key text, column) of a dict of str to column index; the keys themselves into `keys`.
std::vector<std::pair<std::string, long long>> column_map(nb::handle mapping,
                                                          std::vector<nb::object>* keys) {
  std::vector<std::pair<std::string, long long>> out;
  nb::dict dict = nb::borrow<nb::dict>(mapping);
  for (auto [key, value] : dict) {
    py::expect_str(key);
    out.emplace_back(py::utf8_copy(key), column_of(value));
    // Filled in the same pass as `out`, so entry i of both lists belongs to the same locale;
    // build_per_locale depends on that pairing.
    if (keys) keys->push_back(nb::borrow(key));
  }
  return out;
}

}  // namespace

UnitBuilder::UnitBuilder(nb::handle layout, nb::handle format_label, nb::handle target_locale) {
  columns_.id = column_of(layout.attr("id_column"));
  columns_.status = column_of(layout.attr("status_column"));
  columns_.comment = column_of(layout.attr("comment_column"));
  columns_.source = column_of(layout.attr("source_column"));
  columns_.targets = column_map(layout.attr("target_columns"), &target_locales_);
  columns_.extras = column_map(layout.attr("extra_columns"), nullptr);
  columns_.format_label = py::utf8_copy(format_label);
  if (!target_locale.is_none()) {
    const std::string_view wanted = py::utf8_view(target_locale);
    // With targets de in column 2 and fr in column 3, a wanted fr gives 3. A locale the layout
    // lacks leaves -1, which is still a set value, so build does not fall back to all target
    // columns.
    long long column = -1;
    for (const auto& [locale, index] : columns_.targets)
      if (locale == wanted) column = index;
    single_column_ = column;
  }
}

nb::object UnitBuilder::build(const Row& row, std::uint64_t index) const {
  return build_with(row, index, single_column_);
}

nb::dict UnitBuilder::build_per_locale(const Row& row, std::uint64_t index) const {
  nb::dict out;
  for (std::size_t i = 0; i < target_locales_.size(); ++i)
    out[target_locales_[i]] = build_with(row, index, columns_.targets[i].second);
  return out;
}

nb::object UnitBuilder::build_with(const Row& row, std::uint64_t index,
                                   std::optional<long long> single_column) const {
  SheetUnit unit;
  sheet_unit(columns_, row, index, single_column, unit);
  const nativeformat::DataModelClasses classes = nativeformat::load_data_classes();
  const nativeformat::IdentifiedData built =
      nativeformat::build_identified_data(classes, unit.id, unit.record);
  return nb::make_tuple(nb::borrow(built.id.get()), nb::borrow(built.data.get()));
}

}  // namespace pavix::tabular::binding
