// Bindings of the gettext Plural-Forms reader and evaluator.
#include <nanobind/nanobind.h>
#include <nanobind/stl/shared_ptr.h>
#include <nanobind/stl/string.h>

#include "messages/gettext_plural.hpp"
#include "messages/limits.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/import_module.hpp"
#include "pavix/py/integers.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/text.hpp"

namespace nb = nanobind;
using namespace pavix::messages;

namespace {

// A parsed expression as the interpreter holds it; compared by structure.
struct ExpressionHandle {
  // The tree is const and shared, so handles can refer to one expression without copying it and it
  // stays alive as long as one of them does.
  std::shared_ptr<const GettextExpression> expression;
};

// Limits beyond 64 bits behave as the nearest 64-bit limit: no expression gets that long.
int64_t limit_of(nb::handle value) {
  if (!PyLong_Check(value.ptr())) pavix::py::throw_expected("int", value.ptr());
  return pavix::py::saturated_int64(value.ptr());
}

// The plural form for `value`, chosen by its magnitude: the sign is dropped on both paths, so -3
// selects the same form as 3. An int that fits 64 bits takes the quick path; a larger one is
// carried over as decimal digits.
int index_of(const GettextExpression& root, int nplurals, nb::handle value) {
  if (!PyLong_Check(value.ptr())) pavix::py::throw_expected("int", value.ptr());
  if (const auto count = pavix::py::int64_of(value.ptr()))
    return plural_index_64(root, nplurals, pavix::py::magnitude(*count));
  // The digits as the int type prints them, whatever a subclass's __str__ says.
  nb::object text = pavix::py::checked(PyLong_Type.tp_repr(value.ptr()));
  // A copy, because the view belongs to `text` and the sign may have to be cut off:
  // "-18446744073709551616" becomes "18446744073709551616".
  std::string digits(pavix::py::utf8_view(text));
  if (!digits.empty() && digits.front() == '-') digits.erase(0, 1);
  return plural_index(root, nplurals, mpz_class(digits, 10));
}

}  // namespace

PAVIX_BINDINGS(gettext_plural) {
  nb::module_ sub = pavix::bind::submodule(m, "gettext_plural", "gettext Plural-Forms expressions");
  sub.attr("MAX_CACHED_HEADER_LENGTH") = kMaxCachedHeaderLength;

  nb::class_<ExpressionHandle>(sub, "_Expression")
      .def(
          "evaluate",
          [](const ExpressionHandle& self, nb::handle n) {
            // Unlike plural_index, the number keeps its sign here. It goes in and comes back as
            // decimal text, so neither the argument nor the result is limited to 64 bits.
            if (!PyLong_Check(n.ptr())) pavix::py::throw_expected("int", n.ptr());
            nb::object digits = pavix::py::checked(PyLong_Type.tp_repr(n.ptr()));
            mpz_class value(std::string(pavix::py::utf8_view(digits)), 10);
            std::string result = self.expression->evaluate(value).get_str();
            return nb::steal(PyLong_FromString(result.c_str(), nullptr, 10));
          },
          nb::arg("n").none())
      .def(
          "__eq__",
          [](const ExpressionHandle& a, nb::handle b) {
            // The type is tested before the cast below; an object of another kind, None included,
            // simply compares unequal.
            if (!nb::isinstance<ExpressionHandle>(b)) return false;
            return a.expression->canonical() ==
                   nb::cast<const ExpressionHandle&>(b).expression->canonical();
          },
          nb::arg("other").none())
      .def("__hash__",
           [](const ExpressionHandle& self) {
             // Hashes the same canonical text that __eq__ compares, which keeps the rule that
             // equal expressions have equal hashes. A change to one must be made to the other.
             return std::hash<std::string>()(self.expression->canonical());
           })
      .def("__reduce__",
           [](const ExpressionHandle& self) {
             // Rebuilt from its tokens, which parse to the same tree whatever its depth.
             nb::object rebuild =
                 pavix::py::checked(pavix::py::import_module("pavix.messages.gettext_plural"))
                     .attr("_expression_from_text");
             return nb::make_tuple(rebuild, nb::make_tuple(self.expression->tokens()));
           })
      .def("__repr__", [](const ExpressionHandle& self) {
        return "_Expression(" + self.expression->canonical() + ")";
      });

  nb::class_<GettextParser>(sub, "_Parser")
      .def(
          "__init__",
          [](GettextParser* self, nb::handle expression, nb::handle maximum_tokens) {
            // Both arguments are converted before the placement new, so a wrong type raises while
            // the parser is still unconstructed. The storage is already allocated by nanobind,
            // which is why the object is built in place.
            std::string_view text = pavix::py::utf8_view(expression);
            int64_t limit = limit_of(maximum_tokens);
            new (self) GettextParser(text, limit);
          },
          nb::arg("expression").none(), nb::arg("maximum_tokens").none())
      .def_prop_ro("_tokens",
                   [](const GettextParser& self) {
                     // A fresh tuple of copies on each access, so Python code cannot change the
                     // parser's own tokens through it.
                     nb::list tokens;
                     for (const std::string& token : self.tokens())
                       tokens.append(nb::str(token.c_str()));
                     return nb::tuple(tokens);
                   })
      .def_prop_rw("_position", &GettextParser::position, &GettextParser::set_position)
      .def("_peek",
           [](const GettextParser& self) -> nb::object {
             // A null pointer from peek means there is no token at the current position, which
             // Python sees as None.
             const std::string* token = self.peek();
             return token ? nb::object(nb::str(token->c_str())) : nb::none();
           })
      .def(
          "_expect",
          [](GettextParser& self, nb::handle expected) {
            self.expect(pavix::py::utf8_view(expected));
          },
          nb::arg("expected").none())
      .def("parse", [](GettextParser& self) { return ExpressionHandle{self.parse()}; });

  sub.def(
      "parse_plural_forms",
      [](nb::handle header, nb::handle maximum_tokens) {
        // The view points into the caller's str, which is immutable and held for the call, so it
        // can be read while the GIL is released. Everything that touches Python objects, the limit
        // included, is done before or after the released part.
        std::string_view text = pavix::py::utf8_view(header);
        int64_t limit = limit_of(maximum_tokens);
        PluralForms forms =
            pavix::py::run_released([&] { return parse_plural_forms(text, limit); });
        // The count, the expression's text and its tree come in the same order as the fields of
        // the GettextPluralRule record.
        return nb::make_tuple(forms.nplurals, nb::str(forms.expression.c_str()),
                              ExpressionHandle{forms.root});
      },
      nb::arg("header").none(), nb::arg("maximum_tokens").none());

  sub.def(
      "plural_index",
      [](const ExpressionHandle& root, int nplurals, nb::handle value) {
        // The index comes from the tree already parsed, so repeated lookups do not read the header
        // again.
        return index_of(*root.expression, nplurals, value);
      },
      nb::arg("root"), nb::arg("nplurals"), nb::arg("value").none());
}
