// Bindings of CLDR plural category selection, the parsed rule records and the gettext
// header derived from them. Whole numbers that fit 64 bits never become text or decimals.
#include <nanobind/nanobind.h>
#include <nanobind/stl/string.h>
#include <nanobind/stl/string_view.h>
#include <nanobind/stl/vector.h>

#include "messages/limits.hpp"
#include "messages/plural_selection.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/integers.hpp"
#include "pavix/py/module_attribute.hpp"
#include "pavix/py/record_argument.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/text.hpp"

namespace nb = nanobind;
using namespace pavix::messages;

namespace {

// DecimalQuantity and decimal.Decimal, looked up where they live.
const pavix::py::ModuleAttribute kQuantityClass("pavix.messages.plural_rules", "DecimalQuantity");
const pavix::py::ModuleAttribute kDecimalClass("decimal", "Decimal");

// Turns the flag from Python into the table to search: ordinal for forms such as "1st", cardinal
// for plain counts.
PluralTable table_of(bool ordinal) {
  return ordinal ? PluralTable::ordinal : PluralTable::cardinal;
}

// The operands of a number given as its text form (integers, floats, decimals, texts).
PluralOperands operands_of_text(nb::handle value, nb::handle text_object,
                                std::string* unsigned_text) {
  PluralOperands operands;
  // NaN and infinity have their own error codes; other unreadable text leaves the switch and is
  // reported below with the repr of the original value. The view borrows from text_object, which
  // the caller must keep alive. unsigned_text may be null when that text is not wanted.
  switch (read_plural_number(pavix::py::utf8_view(text_object), operands, unsigned_text)) {
    case NumberText::valid:
      return operands;
    case NumberText::not_a_number:
      pavix::throw_error(pavix::ErrorCode::nan_to_integer);
    case NumberText::infinity:
      pavix::throw_error(pavix::ErrorCode::infinity_to_integer);
    case NumberText::invalid:
      break;
  }
  pavix::throw_error(pavix::ErrorCode::invalid_plural_number, pavix::py::repr_text(value.ptr()));
}

// An exact float uses repr, the shortest text that reads back as the same float, so 0.1 gives
// "0.1". Everything else, float subclasses included, goes through str(), which may run Python code
// and raise.
nb::object text_form(nb::handle value) {
  PyObject* text =
      PyFloat_CheckExact(value.ptr()) ? PyObject_Repr(value.ptr()) : PyObject_Str(value.ptr());
  if (!text) pavix::py::throw_pending();
  return nb::steal(text);
}

// The short path takes exact ints that fit 64 signed bits and drops the sign, so -5 selects like
// 5. Larger ints go on as text. So does a bool, which is not an exact int: True is read as the
// text "True".
PluralOperands operands_of_value(nb::handle value) {
  if (PyLong_CheckExact(value.ptr())) {
    if (const auto whole = pavix::py::int64_of(value.ptr()))
      return PluralOperands::of_whole(pavix::py::magnitude(*whole));
  }
  return operands_of_text(value, text_form(value), nullptr);
}

// An integer field of a quantity record as a relation operand.
Operand operand_of_int(nb::handle field) {
  // Goes through decimal text so that an int of any size fits. The sign is split off first: "-12"
  // sets negative and leaves "12" for the magnitude.
  if (!PyLong_Check(field.ptr())) pavix::py::throw_expected("int", field.ptr());
  // Must outlive `digits`, which is a view into this string.
  nb::str text = nb::str(field);
  std::string_view digits = pavix::py::utf8_view(text);
  Operand operand;
  if (!digits.empty() && digits.front() == '-') {
    operand.negative = true;
    digits.remove_prefix(1);
  }
  operand.magnitude = WholeNumber::from_digits(digits);
  return operand;
}

// The operands a quantity record holds; its fields are read once each, held strongly.
PluralOperands operands_of_record(nb::handle quantity) {
  nb::object cls = pavix::py::current_value(kQuantityClass);
  pavix::py::expect_record(quantity.ptr(), cls.ptr(), "DecimalQuantity");
  nb::object fields[8];
  // All eight fields are fetched before the str() of the value below, which can run Python code,
  // so a change made there cannot mix old and new fields.
  for (size_t k = 0; k < 8; ++k) fields[k] = pavix::py::read_field(quantity, k);
  nb::str value_text(fields[0]);
  PluralOperands operands;
  // Only n comes from the value. The other seven operands are taken as the record states them and
  // are not derived again from it.
  operands.n = operands_of_text(fields[0], value_text, nullptr).n;
  // The sign of n is set from the text, so a value of "-1.5" is matched as negative.
  operands.n.negative = pavix::py::utf8_view(value_text).starts_with('-');
  // Listed in the record's field order after the value: k = 0 fills i from fields[1], and k = 6
  // fills e from fields[7]. The order must follow the DecimalQuantity table in
  // plural_rules_record_table.cpp.
  Operand* integer_operands[7] = {&operands.i, &operands.v, &operands.w, &operands.f,
                                  &operands.t, &operands.c, &operands.e};
  for (size_t k = 0; k < 7; ++k) *integer_operands[k] = operand_of_int(fields[k + 1]);
  return operands;
}

// Base-10 text carries numbers wider than any C++ integer type. A failed conversion leaves a
// Python error pending, which throw_pending raises.
nb::object python_int(const WholeNumber& number, bool negative = false) {
  std::string text = (negative ? "-" : "") + number.decimal_text();
  PyObject* result = PyLong_FromString(text.c_str(), nullptr, 10);
  if (!result) pavix::py::throw_pending();
  return nb::steal(result);
}

nb::object decimal_of(uint64_t value) {
  return pavix::py::current_value(kDecimalClass)(nb::int_(value));
}

// Accepts 0 to 18446744073709551615. Anything that is no int raises the expected-type error, and
// an int outside that range makes nb::cast throw.
uint64_t whole_bound(nb::handle value) {
  if (!PyLong_Check(value.ptr())) pavix::py::throw_expected("int", value.ptr());
  return nb::cast<uint64_t>(value);
}

nb::tuple categories_tuple(const std::vector<Category>& list) {
  nb::list names;
  for (Category category : list)
    names.append(nb::str(std::string(category_name(category)).c_str()));
  return nb::tuple(names);
}

// Records compare by value with their own kind; any other object is left to the interpreter,
// which then finds them unequal.
template <class Record>
nb::object equal_records(const Record& self, nb::handle other) {
  if (!nb::isinstance<Record>(other)) return nb::borrow(Py_NotImplemented);
  return nb::bool_(self == nb::cast<const Record&>(other));
}

// The (category, condition) pairs a caller hands over, each checked before it is read.
pavix::cldr::RuleTuple rule_tuple_of(nb::handle pairs) {
  // Takes any iterable of pairs and copies both texts, so the result no longer depends on the
  // Python objects. gettext_categories needs that, as it uses the rules inside run_released.
  pavix::cldr::RuleTuple tuple;
  for (nb::handle pair : pairs) {
    // The size is tested along with the type because PyTuple_GET_ITEM checks neither.
    if (!PyTuple_Check(pair.ptr()) || PyTuple_GET_SIZE(pair.ptr()) != 2)
      pavix::py::throw_expected("(category, condition) tuple", pair.ptr());
    // The pair is held by the iteration; its items live as long as it does.
    tuple.emplace_back(std::string(pavix::py::utf8_view(PyTuple_GET_ITEM(pair.ptr(), 0))),
                       std::string(pavix::py::utf8_view(PyTuple_GET_ITEM(pair.ptr(), 1))));
  }
  return tuple;
}

}  // namespace

// Fills the plural_rules submodule with the rule value types and the functions that parse and
// apply them. module.cpp lists this binding but leaves it out of kAtImport, so it runs at the
// first use of the submodule and not at import.
PAVIX_BINDINGS(plural_rules) {
  nb::module_ sub =
      pavix::bind::submodule(m, "plural_rules", "CLDR plural rules and category selection");
  sub.attr("MAX_CACHED_LOCALE_LENGTH") = kMaxCachedLocaleBytes;
  sub.attr("MAX_CACHED_CONDITION_LENGTH") = kMaxCachedConditionBytes;
  // Rules cached by the Python modules, and the two classes above, live until the
  // interpreter ends; nanobind would report them as leaks at exit.
  nb::set_leak_warnings(false);

  nb::class_<Range>(sub, "_Range")
      .def(
          "__init__",
          [](Range* self, nb::handle start, nb::handle end) {
            // nanobind hands __init__ raw storage, so the object is built in place. Both bounds
            // are converted first, and if one is refused no Range is constructed.
            new (self) Range{whole_bound(start), whole_bound(end)};
          },
          nb::arg("start").none(), nb::arg("end").none())
      .def_prop_ro("start", [](const Range& r) { return decimal_of(r.start); })
      .def_prop_ro("end", [](const Range& r) { return decimal_of(r.end); })
      .def(
          "contains",
          [](const Range& r, nb::handle value) {
            // Keeps the string for the view that reads its sign. As in operands_of_record, the
            // sign is put back on n, so -3 is tested as a negative number and not as 3.
            nb::str text(value);
            PluralOperands operands = operands_of_text(value, text, nullptr);
            operands.n.negative = pavix::py::utf8_view(text).starts_with('-');
            return r.contains(operands.n);
          },
          nb::arg("value").none())
      .def("__eq__", &equal_records<Range>, nb::arg("other").none())
      .def("__hash__", [](const Range& r) { return std::hash<uint64_t>()(r.start * 31 + r.end); })
      .def("__repr__", [](const Range& r) {
        // Bounds are written as Decimals because the properties return Decimals: a range from 2 to
        // 4 reads _Range(start=Decimal('2'), end=Decimal('4')).
        return "_Range(start=Decimal('" + std::to_string(r.start) + "'), end=Decimal('" +
               std::to_string(r.end) + "'))";
      });

  nb::class_<Relation>(sub, "_Relation")
      .def(
          "__init__",
          [](Relation* self, std::string operand, nb::handle modulus, bool negated,
             std::vector<Range> ranges) {
            // The operand is stored as one char and the size counts UTF-8 bytes, so "é", two bytes
            // long, is refused like "ab". Whether the letter names an operand is not decided until
            // matches runs.
            if (operand.size() != 1)
              pavix::throw_error(pavix::ErrorCode::unknown_plural_operand_name);
            std::optional<uint64_t> mod;
            if (!modulus.is_none()) mod = whole_bound(modulus);
            // None leaves the modulus unset, meaning no remainder is taken. Zero is refused
            // because a remainder by zero is undefined.
            if (mod && *mod == 0) pavix::throw_error(pavix::ErrorCode::modulus_not_positive);
            new (self) Relation{operand[0], mod, negated, std::move(ranges)};
          },
          nb::arg("operand"), nb::arg("modulus").none(), nb::arg("negated"), nb::arg("ranges"))
      .def_prop_ro("operand", [](const Relation& r) { return std::string(1, r.operand); })
      .def_prop_ro("modulus",
                   [](const Relation& r) -> nb::object {
                     return r.modulus ? nb::object(nb::int_(*r.modulus)) : nb::none();
                   })
      .def_prop_ro("negated", [](const Relation& r) { return r.negated; })
      .def_prop_ro("ranges",
                   [](const Relation& r) {
                     nb::list items;
                     // nb::cast copies each range into its own Python object, so the tuple stays
                     // valid after the relation is gone.
                     for (const Range& range : r.ranges) items.append(nb::cast(range));
                     return nb::tuple(items);
                   })
      .def(
          "matches",
          [](const Relation& r, nb::handle quantity) {
            PluralOperands operands = operands_of_record(quantity);
            // The constructor lets any one-byte operand through, so an unknown letter is caught
            // here and named in the error.
            if (!operands.find(r.operand)) {
              pavix::throw_error(pavix::ErrorCode::unknown_plural_operand,
                                 std::string(1, r.operand));
            }
            return r.matches(operands);
          },
          nb::arg("quantity").none())
      .def("gettext_expression", &Relation::gettext_expression)
      .def("__eq__", &equal_records<Relation>, nb::arg("other").none())
      .def("__hash__",
           [](const Relation& r) {
             // Hashes by value, as __eq__ compares. The operand letter is added so that relations
             // whose expressions read alike can still hash apart.
             return std::hash<std::string>()(r.gettext_expression() + r.operand);
           })
      .def("__repr__", [](const Relation& r) {
        // The ranges are left out: operand n with modulus 10 reads _Relation(operand='n',
        // modulus=10, negated=False, ranges=(...)).
        return "_Relation(operand='" + std::string(1, r.operand) +
               "', modulus=" + (r.modulus ? std::to_string(*r.modulus) : std::string("None")) +
               ", negated=" + (r.negated ? "True" : "False") + ", ranges=(...))";
      });

  nb::class_<Rule>(sub, "_Rule")
      .def(
          "__init__",
          [](Rule* self, std::vector<std::vector<Relation>> alternatives) {
            // The outer list holds the alternatives and each inner list the relations of one
            // alternative. nanobind has already converted them into C++ vectors, so they can be
            // moved in.
            new (self) Rule{std::move(alternatives)};
          },
          nb::arg("alternatives"))
      .def_prop_ro("alternatives",
                   [](const Rule& rule) {
                     nb::list groups;
                     // Builds nested tuples of copied relations, so changing what Python receives
                     // cannot alter the rule.
                     for (const auto& group : rule.alternatives) {
                       nb::list relations;
                       for (const Relation& relation : group) relations.append(nb::cast(relation));
                       groups.append(nb::tuple(relations));
                     }
                     return nb::tuple(groups);
                   })
      .def(
          "matches",
          [](const Rule& rule, nb::handle quantity) {
            // The record is checked and read anew on each call; nothing of it is kept between
            // calls.
            return rule.matches(operands_of_record(quantity));
          },
          nb::arg("quantity").none())
      .def("gettext_expression", &Rule::gettext_expression)
      .def("__eq__", &equal_records<Rule>, nb::arg("other").none())
      .def("__hash__",
           [](const Rule& r) { return std::hash<std::string>()(r.gettext_expression()); })
      .def("__repr__", [](const Rule& r) { return "_Rule(" + r.gettext_expression() + ")"; });

  sub.def(
      "category",
      [](nb::handle locale, nb::handle value, bool ordinal) {
        // The number is read before the locale, so when both are bad the error is about the
        // number.
        PluralOperands operands = operands_of_value(value);
        std::string_view code = pavix::py::utf8_view(locale);
        auto rules = locale_rules(code, table_of(ordinal));
        // The category goes out as its enum number, so callers depend on the order of Category.
        return static_cast<int>(select_category(*rules, operands));
      },
      nb::arg("locale").none(), nb::arg("value").none(), nb::arg("ordinal"));

  sub.def(
      "operands",
      [](nb::handle value) {
        std::string unsigned_text;
        // Takes the text path even for small ints, because the caller also wants the unsigned
        // text, which the 64-bit path does not produce.
        PluralOperands operands = operands_of_text(value, text_form(value), &unsigned_text);
        // The record holds i as an exact integer; an exponent of millions of digits
        // would exhaust memory instead of giving one.
        if (operands.i.magnitude.digit_count() > kMaxIntegerDigits) {
          pavix::throw_error(pavix::ErrorCode::plural_number_too_long,
                             pavix::py::repr_text(value.ptr()),
                             static_cast<int>(kMaxIntegerDigits));
        }
        // The order is text, i, v, w, f, t, e, with c left out. By the CLDR definitions 1.50 has i
        // 1, v 2, w 1, f 50 and t 5. Only e is passed with a sign.
        return nb::make_tuple(nb::str(unsigned_text.data(), unsigned_text.size()),
                              python_int(operands.i.magnitude), python_int(operands.v.magnitude),
                              python_int(operands.w.magnitude), python_int(operands.f.magnitude),
                              python_int(operands.t.magnitude),
                              python_int(operands.e.magnitude, operands.e.negative));
      },
      nb::arg("value").none());

  sub.def(
      "raw_locale_rules",
      [](nb::handle locale, bool ordinal) {
        // Hands out the conditions unparsed, as a tuple of two-item tuples, the shape
        // rule_tuple_of asks for.
        nb::list pairs;
        for (const auto& [category, condition] :
             raw_locale_rules(pavix::py::utf8_view(locale), table_of(ordinal)))
          pairs.append(nb::make_tuple(category, condition));
        return nb::tuple(pairs);
      },
      nb::arg("locale").none(), nb::arg("ordinal"));

  sub.def(
      "parse_rule",
      [](nb::handle text) {
        std::string_view condition = pavix::py::utf8_view(text);
        // The callback uses only the view, whose bytes belong to the argument held by the call,
        // and touches no Python object. Dereferencing the result returns a copy, so Python gets a
        // rule of its own and not the cached one.
        return *pavix::py::run_released([&] { return cached_rule(condition); });
      },
      nb::arg("expression").none());

  sub.def(
      "parse_relation",
      [](nb::handle text) {
        std::string_view relation = pavix::py::utf8_view(text);
        // Unlike parse_rule, this parses on every call and returns the fresh relation directly.
        return pavix::py::run_released([&] { return parse_relation(relation); });
      },
      nb::arg("expression").none());

  sub.def(
      "gettext_categories",
      [](nb::handle locale, nb::handle raw_rules) {
        std::string_view code = pavix::py::utf8_view(locale);
        pavix::cldr::RuleTuple raw = rule_tuple_of(raw_rules);
        // The tuple is built after run_released has returned, since making Python objects needs
        // the interpreter.
        return categories_tuple(
            pavix::py::run_released([&] { return gettext_categories(code, raw); }));
      },
      nb::arg("locale").none(), nb::arg("raw_rules").none());

  sub.def(
      "gettext_plural_forms",
      [](nb::handle locale) {
        std::string_view code = pavix::py::utf8_view(locale);
        // Works from the locale alone, whereas gettext_categories is given its rules by the
        // caller.
        return pavix::py::run_released([&] { return gettext_plural_forms(code); });
      },
      nb::arg("locale").none());
}
