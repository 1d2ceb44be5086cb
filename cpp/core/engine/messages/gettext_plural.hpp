// gettext Plural-Forms values ("nplurals=2; plural=(n != 1);"): reading the header, the
// C-like expression language over n, and its evaluation with integers of unbounded size
// (64-bit arithmetic while nothing overflows, arbitrary precision from then on).
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pavix/common/errors.hpp"

namespace pavix::gettext {

inline constexpr const char* kErrorModule = "pavix.messages.gettext_plural";

// Raised as the package's GettextPluralError.
struct GettextPluralError : NamedError {
  explicit GettextPluralError(const std::string& message)
      : NamedError(kErrorModule, "GettextPluralError", message) {}
};

enum class Op : uint8_t {
  logical_or,
  logical_and,
  equal,
  not_equal,
  less,
  less_equal,
  greater,
  greater_equal,
  add,
  subtract,
  multiply,
  divide,
  modulo,
  logical_not,
  unary_plus,
  negate
};

struct Node {
  enum class Kind : uint8_t { number, variable, unary, binary, conditional };
  explicit Node(Kind node_kind) : kind(node_kind) {}

  Kind kind;
  Op op = Op::add;
  int a = -1, b = -1, c = -1;    // children: operand / left, right / condition, true, false
  std::optional<int64_t> small;  // the number when it fits 64 bits
  mpz_class big;                 // the number otherwise
};

// A parsed expression: a node tree stored flat, the root last.
class Expression {
 public:
  explicit Expression(std::vector<Node> nodes, bool fits_64_bits)
      : nodes_(std::move(nodes)), fits_64_bits_(fits_64_bits) {}

  // The value for the count n (n >= 0 in the callers, any sign accepted).
  mpz_class evaluate(const mpz_class& n) const;
  std::optional<int64_t> evaluate_64(int64_t n) const;  // none when 64 bits do not suffice
  // A fully parenthesised form, equal for equal trees.
  std::string canonical() const;

 private:
  std::vector<Node> nodes_;
  bool fits_64_bits_;
};

class Parser {
 public:
  Parser(std::string_view expression, int64_t maximum_tokens);

  const std::vector<std::string>& tokens() const { return tokens_; }
  size_t position() const { return position_; }
  void set_position(size_t position) { position_ = position; }

  const std::string* peek() const;
  void expect(std::string_view expected);
  std::shared_ptr<const Expression> parse();

 private:
  int conditional(int depth);
  int binary(int minimum_precedence, int depth);
  int unary(int depth);
  int primary(int depth);
  int add(Node node);

  std::vector<std::string> tokens_;
  size_t position_ = 0;
  std::vector<Node> nodes_;
  std::vector<int> heights_;
  bool fits_64_bits_ = true;
};

struct PluralForms {
  int nplurals;
  std::string expression;
  std::shared_ptr<const Expression> root;
};

PluralForms parse_plural_forms(std::string_view header, int64_t maximum_tokens);

// The form index of the count `n` (n >= 0); fails when the value lies outside
// 0..nplurals-1.
int plural_index(const Expression& root, int nplurals, const mpz_class& n);
int plural_index_64(const Expression& root, int nplurals, uint64_t n);

}  // namespace pavix::gettext
