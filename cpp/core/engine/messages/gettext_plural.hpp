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

namespace pavix::messages {

enum class GettextOperator : uint8_t {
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

struct GettextNode {
  enum class Kind : uint8_t { number, variable, unary, binary, conditional };
  explicit GettextNode(Kind node_kind) : kind(node_kind) {}

  Kind kind;
  GettextOperator op = GettextOperator::add;
  int a = -1, b = -1, c = -1;    // children: operand / left, right / condition, true, false
  std::optional<int64_t> small;  // the number when it fits 64 bits
  mpz_class big;                 // the number otherwise
};

// A parsed expression: a node tree stored flat, the root last.
class GettextExpression {
 public:
  GettextExpression(std::vector<GettextNode> nodes, bool fits_64_bits, std::string tokens)
      : nodes_(std::move(nodes)), fits_64_bits_(fits_64_bits), tokens_(std::move(tokens)) {}

  // The value for the count n (n >= 0 in the callers, any sign accepted).
  mpz_class evaluate(const mpz_class& n) const;
  std::optional<int64_t> evaluate_64(int64_t n) const;  // none when 64 bits do not suffice
  // A fully parenthesised form, equal for equal trees.
  std::string canonical() const;
  // The tokens it was parsed from, separated by spaces: parsing them again (with any token
  // limit not below their number) gives this very tree, so it is the pickled form. The
  // parenthesised form is not: it nests deeper than the source and could fail the depth limit.
  const std::string& tokens() const { return tokens_; }

 private:
  std::vector<GettextNode> nodes_;
  bool fits_64_bits_;
  std::string tokens_;
};

class GettextParser {
 public:
  GettextParser(std::string_view expression, int64_t maximum_tokens);

  const std::vector<std::string>& tokens() const { return tokens_; }
  size_t position() const { return position_; }
  void set_position(size_t position) { position_ = position; }

  const std::string* peek() const;
  void expect(std::string_view expected);
  // Parses the tokens from the current position to the end; throws GettextPluralError.
  std::shared_ptr<const GettextExpression> parse();

 private:
  int conditional(int depth);
  int binary(int minimum_precedence, int depth);
  int unary(int depth);
  int primary(int depth);
  int add(GettextNode node);

  std::vector<std::string> tokens_;
  size_t position_ = 0;
  std::vector<GettextNode> nodes_;
  std::vector<int> heights_;
  bool fits_64_bits_ = true;
};

struct PluralForms {
  int nplurals;
  std::string expression;
  std::shared_ptr<const GettextExpression> root;
};

PluralForms parse_plural_forms(std::string_view header, int64_t maximum_tokens);

// The form index of the count `n` (n >= 0); fails when the value lies outside
// 0..nplurals-1.
int plural_index(const GettextExpression& root, int nplurals, const mpz_class& n);
int plural_index_64(const GettextExpression& root, int nplurals, uint64_t n);

}  // namespace pavix::messages
