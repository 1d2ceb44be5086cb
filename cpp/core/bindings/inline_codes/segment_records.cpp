/*
 * Turns the native segment content into Python objects: the text, a dict of TieData by code id,
 * and a list of parts. triple() joins the results of tag_map() and parts(), which can also be
 * called alone. The builder holds the classes and the TieType members made so far, so it should be
 * reused across the segments of a batch.
 */
#include "bindings/inline_codes/segment_records.hpp"

#include "pavix/py/checked.hpp"
#include "pavix/py/data_model_classes.hpp"
#include "pavix/py/keyword_call.hpp"
#include "pavix/py/module_attribute.hpp"
#include "pavix/py/short_str_cache.hpp"
#include "pavix/py/text.hpp"

namespace nb = nanobind;

namespace pavix::inline_codes::binding {
namespace {

const ::pavix::py::ModuleAttribute& kTieData =
    ::pavix::py::model_class(::pavix::py::ModelClass::tie_data);
const ::pavix::py::ModuleAttribute& kTieType =
    ::pavix::py::model_class(::pavix::py::ModelClass::tie_type);
const ::pavix::py::ModuleAttribute& kTextPart =
    ::pavix::py::model_class(::pavix::py::ModelClass::text_part);
const ::pavix::py::ModuleAttribute& kCodePart =
    ::pavix::py::model_class(::pavix::py::ModelClass::code_part);

nb::object short_text(std::string_view text) {
  return py::checked(py::short_str(text));
}

nb::object optional_str(const std::optional<std::string>& text) {
  return text ? nb::object(py::to_str(*text)) : nb::none();
}

}  // namespace

SegmentRecords::SegmentRecords()
    : tie_data_class_(py::current_value(kTieData)),
      tie_type_class_(py::current_value(kTieType)),
      text_part_class_(py::current_value(kTextPart)),
      code_part_class_(py::current_value(kCodePart)) {}

// A linear search over the members already made. A new one is cached after the class call
// succeeds, so a value the class rejects leaves no entry.
nb::object SegmentRecords::tie_type(std::string_view value) {
  for (const auto& [known, member] : tie_types_) {
    if (known == value) return member;
  }
  nb::object member = tie_type_class_(py::to_str(value));
  tie_types_.emplace_back(std::string(value), member);
  return member;
}

nb::object SegmentRecords::tie_data(const InlineCode& code) {
  // These names pair by position with the values passed in the call below; change both lists
  // together.
  static const py::KeywordNames kNames{"id",           "type",  "attributes", "attribute_data",
                                       "position",     "order", "pair_id",    "original_name",
                                       "original_text"};
  nb::dict attributes;
  for (const auto& [name, value] : code.attributes) {
    attributes[short_text(name)] = py::to_str(value);
  }
  // The call takes bare pointers, so the named locals keep the objects alive until it returns.
  nb::object id = short_text(code.id);
  nb::object type = tie_type(code.type);
  nb::object attribute_data = py::to_str(code.attribute_data);
  nb::object position = nb::int_(code.position);
  nb::object order = nb::int_(code.order);
  // An absent pair id becomes None, while an empty one stays an empty str.
  nb::object pair_id = code.pair_id ? short_text(*code.pair_id) : nb::none();
  nb::object original_name = py::to_str(code.original_name);
  nb::object original_text = optional_str(code.original_text);
  return py::checked(py::call_by_keywords(
      tie_data_class_.ptr(), kNames,
      {id.ptr(), type.ptr(), attributes.ptr(), attribute_data.ptr(), position.ptr(), order.ptr(),
       pair_id.ptr(), original_name.ptr(), original_text.ptr()}));
}

nb::dict SegmentRecords::tag_map(const SegmentContent& content) {
  nb::dict map;
  // When a code id repeats, the later TieData replaces the earlier one but keeps its place in the
  // dict.
  for (const InlineCode& code : content.codes) map[short_text(code.id)] = tie_data(code);
  return map;
}

nb::list SegmentRecords::parts(const SegmentContent& content) {
  nb::list parts;
  for (const SegmentPart& part : content.parts) {
    // A code's value tends to repeat and goes through the short str cache; running text gets a str
    // of its own.
    nb::object value = part.is_code ? short_text(part.value) : nb::object(py::to_str(part.value));
    const nb::object& cls = part.is_code ? code_part_class_ : text_part_class_;
    parts.append(py::checked(py::call_positional(cls.ptr(), {value.ptr()})));
  }
  return parts;
}

nb::tuple SegmentRecords::triple(const SegmentContent& content) {
  return nb::make_tuple(py::to_str(content.text), tag_map(content), parts(content));
}

}  // namespace pavix::inline_codes::binding
