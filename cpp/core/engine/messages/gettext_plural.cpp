/*
 * Turns the text of a gettext plural rule into an expression tree and computes from it the plural
 * form for a count. A tokenizer splits the text, a recursive descent parser appends nodes to a
 * flat vector with children before their parents, and both evaluators walk down from the last
 * node. Counts that fit a signed 64-bit integer are tried in 64-bit arithmetic first; if a value
 * does not fit, the whole evaluation starts again with GMP integers. The two evaluators must
 * therefore agree on rounding, short-circuiting and errors, or the result would depend on the size
 * of the numbers.
 */
#include "messages/gettext_plural.hpp"

#include <algorithm>
#include <array>

#include "messages/limits.hpp"
#include "messages/plural_forms_header.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/text/interpreter_space.hpp"
#include "pavix/text/utf8.hpp"

namespace pavix::messages {
namespace {

// One row of the operator table; a higher precedence binds tighter, and equal precedences group
// from the left.
struct BinaryOperator {
  std::string_view token;
  GettextOperator op;
  int precedence;
};

// Drives both parsing and printing. Tokens are compared whole, so the order of rows such as "<"
// and "<=" does not matter. The precedences start at 1, the minimum that conditional() passes to
// binary().
constexpr std::array<BinaryOperator, 13> kBinary = {{
    {"||", GettextOperator::logical_or, 1},
    {"&&", GettextOperator::logical_and, 2},
    {"==", GettextOperator::equal, 3},
    {"!=", GettextOperator::not_equal, 3},
    {"<", GettextOperator::less, 4},
    {"<=", GettextOperator::less_equal, 4},
    {">", GettextOperator::greater, 4},
    {">=", GettextOperator::greater_equal, 4},
    {"+", GettextOperator::add, 5},
    {"-", GettextOperator::subtract, 5},
    {"*", GettextOperator::multiply, 6},
    {"/", GettextOperator::divide, 6},
    {"%", GettextOperator::modulo, 6},
}};

// Accepts null so that the result of peek() can be passed in directly at the end of the tokens.
// The returned pointer refers to the static table, so it stays valid while the parser moves on.
const BinaryOperator* binary_operator(const std::string* token) {
  if (!token) return nullptr;
  for (const BinaryOperator& entry : kBinary)
    if (entry.token == *token) return &entry;
  return nullptr;
}

// The unary operators are handled first because they have no row in kBinary, even though two of
// them share their sign with a binary one.
std::string_view op_text(GettextOperator op) {
  switch (op) {
    case GettextOperator::logical_not:
      return "!";
    case GettextOperator::unary_plus:
      return "+";
    case GettextOperator::negate:
      return "-";
    default:
      for (const BinaryOperator& entry : kBinary)
        if (entry.op == op) return entry.token;
      return "?";
  }
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

std::string quoted(std::string_view token) {
  return "'" + std::string(token) + "'";
}

// Splits by longest match: a run of digits is one token, while each 'n' stands alone, so "12n"
// gives "12" and "n". An empty expression gives no tokens, which the parser then refuses.
std::vector<std::string> tokenize(std::string_view expression, int64_t maximum_tokens) {
  static constexpr std::array<std::string_view, 6> kPairs = {"||", "&&", "==", "!=", "<=", ">="};
  static constexpr std::string_view kSingles = "?:()!%*/+-<>";
  std::vector<std::string> tokens;
  size_t pos = 0;
  while (pos < expression.size()) {
    // Kept from before the white space is skipped, because the error position is counted up to
    // here: for "n $" the text before it is just "n".
    size_t start = pos;
    while (size_t length = text::interpreter_space_length_at(expression, pos)) pos += length;
    size_t length = 0;
    // White space at the very end leaves no character to read, so the length stays 0 and the text
    // is refused. parse_plural_forms strips the expression first for this reason.
    if (pos < expression.size()) {
      char c = expression[pos];
      if (is_digit(c)) {
        while (pos + length < expression.size() && is_digit(expression[pos + length])) ++length;
      } else if (c == 'n') {
        // Pairs are tried before single characters, otherwise "<=" would split after "<". A lone
        // "=", "&" or "|" is in neither list and is refused.
        length = 1;
      } else if (std::find(kPairs.begin(), kPairs.end(), expression.substr(pos, 2)) !=
                 kPairs.end()) {
        length = 2;
      } else if (kSingles.find(c) != std::string_view::npos) {
        length = 1;
      }
    }
    if (length == 0)
      throw_error(ErrorCode::gettext_plural_token_unsupported,
                  text::code_point_count(expression.substr(0, start)));
    tokens.emplace_back(expression.substr(pos, length));
    // Checked after each token, so an overlong expression stops at the first token past the limit
    // instead of being split to its end.
    if (static_cast<int64_t>(tokens.size()) > maximum_tokens)
      throw_error(ErrorCode::gettext_plural_too_many_tokens, maximum_tokens);
    pos += length;
  }
  return tokens;
}

// Integer division and remainder rounded toward negative infinity, in 64 bits; false when
// the result does not fit.
bool floor_divide(int64_t a, int64_t b, int64_t& out) {
  // The one quotient that overflows: the negated minimum is one more than INT64_MAX, and the
  // division itself would be undefined behaviour.
  if (a == INT64_MIN && b == -1) return false;
  int64_t q = a / b;
  // C++ truncates toward zero, so an inexact quotient of operands with different signs is one too
  // high: -7 / 2 gives -3 with remainder -1, corrected to -4.
  if (a % b != 0 && ((a < 0) != (b < 0))) --q;
  out = q;
  return true;
}

// The remainder takes the sign of the divisor, to match floor_divide: -7 % 2 is -1 in C++, and
// adding 2 gives 1, as -4 * 2 + 1 = -7. The caller must rule out b == 0.
int64_t floor_modulo(int64_t a, int64_t b) {
  // Any remainder by -1 is 0; computing it for INT64_MIN would be undefined behaviour.
  if (b == -1) return 0;
  int64_t r = a % b;
  if (r != 0 && ((r < 0) != (b < 0))) r += b;
  return r;
}

// Shared by both evaluators, so a zero divisor raises the same error whichever of them meets it.
[[noreturn]] void fail_division(GettextOperator op) {
  throw_error(op == GettextOperator::divide ? ErrorCode::gettext_plural_division_by_zero
                                            : ErrorCode::gettext_plural_modulo_by_zero);
}

// Evaluation in 64 bits; returns false as soon as a value would not fit.
bool evaluate_small(const std::vector<GettextNode>& nodes, int index, int64_t n, int64_t& out) {
  const GettextNode& node = nodes[static_cast<size_t>(index)];
  switch (node.kind) {
    case GettextNode::Kind::number:
      if (!node.small) return false;
      out = *node.small;
      return true;
    case GettextNode::Kind::variable:
      out = n;
      return true;
    case GettextNode::Kind::unary: {
      int64_t v = 0;
      if (!evaluate_small(nodes, node.a, n, v)) return false;
      if (node.op == GettextOperator::logical_not)
        out = v == 0;
      else if (node.op == GettextOperator::unary_plus)
        out = v;
      else if (v == INT64_MIN)
        return false;
      else
        out = -v;
      return true;
    }
    case GettextNode::Kind::conditional: {
      int64_t condition = 0;
      if (!evaluate_small(nodes, node.a, n, condition)) return false;
      // Only the chosen branch is evaluated, so "n == 0 ? 0 : 10 / n" does not divide by zero for
      // n = 0.
      return evaluate_small(nodes, condition != 0 ? node.b : node.c, n, out);
    }
    case GettextNode::Kind::binary:
      break;
  }
  int64_t left = 0, right = 0;
  if (!evaluate_small(nodes, node.a, n, left)) return false;
  if (node.op == GettextOperator::logical_and || node.op == GettextOperator::logical_or) {
    // True when the left side already decides: a zero for "&&", a nonzero for "||". The right side
    // is then skipped, so a division by zero or an overflow in it has no effect. The result is 0
    // or 1, not the operand's value.
    if ((node.op == GettextOperator::logical_and) == (left == 0)) {
      out = node.op == GettextOperator::logical_or;
      return true;
    }
    if (!evaluate_small(nodes, node.b, n, right)) return false;
    out = right != 0;
    return true;
  }
  if (!evaluate_small(nodes, node.b, n, right)) return false;
  switch (node.op) {
    case GettextOperator::equal:
      out = left == right;
      return true;
    case GettextOperator::not_equal:
      out = left != right;
      return true;
    case GettextOperator::less:
      out = left < right;
      return true;
    case GettextOperator::less_equal:
      out = left <= right;
      return true;
    case GettextOperator::greater:
      out = left > right;
      return true;
    case GettextOperator::greater_equal:
      out = left >= right;
      return true;
    case GettextOperator::add:
      // The builtins store the wrapped value even on overflow, so only their return value tells
      // whether out can be used.
      return !__builtin_add_overflow(left, right, &out);
    case GettextOperator::subtract:
      return !__builtin_sub_overflow(left, right, &out);
    case GettextOperator::multiply:
      return !__builtin_mul_overflow(left, right, &out);
    case GettextOperator::divide:
      if (right == 0) fail_division(node.op);
      return floor_divide(left, right, out);
    case GettextOperator::modulo:
      if (right == 0) fail_division(node.op);
      out = floor_modulo(left, right);
      return true;
    default:
      return false;
  }
}

// Mirrors evaluate_small case by case without its overflow exits; a change to the meaning of an
// operator has to be made in both.
mpz_class evaluate_big(const std::vector<GettextNode>& nodes, int index, const mpz_class& n) {
  const GettextNode& node = nodes[static_cast<size_t>(index)];
  switch (node.kind) {
    case GettextNode::Kind::number:
      return node.small ? mpz_class(static_cast<long>(*node.small)) : node.big;
    case GettextNode::Kind::variable:
      return n;
    case GettextNode::Kind::unary: {
      mpz_class v = evaluate_big(nodes, node.a, n);
      if (node.op == GettextOperator::logical_not) return mpz_class(v == 0 ? 1 : 0);
      if (node.op == GettextOperator::unary_plus) return v;
      return mpz_class(-v);
    }
    case GettextNode::Kind::conditional:
      return evaluate_big(nodes, evaluate_big(nodes, node.a, n) != 0 ? node.b : node.c, n);
    case GettextNode::Kind::binary:
      break;
  }
  mpz_class left = evaluate_big(nodes, node.a, n);
  if (node.op == GettextOperator::logical_and || node.op == GettextOperator::logical_or) {
    // The same short circuit as in evaluate_small, needed here too so that a skipped division by
    // zero stays skipped.
    if ((node.op == GettextOperator::logical_and) == (left == 0))
      return mpz_class(node.op == GettextOperator::logical_or ? 1 : 0);
    return mpz_class(evaluate_big(nodes, node.b, n) != 0 ? 1 : 0);
  }
  mpz_class right = evaluate_big(nodes, node.b, n);
  mpz_class result;
  switch (node.op) {
    case GettextOperator::equal:
      return mpz_class(left == right ? 1 : 0);
    case GettextOperator::not_equal:
      return mpz_class(left != right ? 1 : 0);
    case GettextOperator::less:
      return mpz_class(left < right ? 1 : 0);
    case GettextOperator::less_equal:
      return mpz_class(left <= right ? 1 : 0);
    case GettextOperator::greater:
      return mpz_class(left > right ? 1 : 0);
    case GettextOperator::greater_equal:
      return mpz_class(left >= right ? 1 : 0);
    case GettextOperator::add:
      return mpz_class(left + right);
    case GettextOperator::subtract:
      return mpz_class(left - right);
    case GettextOperator::multiply:
      return mpz_class(left * right);
    case GettextOperator::divide:
      if (right == 0) fail_division(node.op);
      // The fdiv functions round the quotient toward negative infinity and give the remainder the
      // divisor's sign, as floor_divide and floor_modulo do; GMP's truncating tdiv functions would
      // differ for negative operands.
      mpz_fdiv_q(result.get_mpz_t(), left.get_mpz_t(), right.get_mpz_t());
      return result;
    case GettextOperator::modulo:
      if (right == 0) fail_division(node.op);
      mpz_fdiv_r(result.get_mpz_t(), left.get_mpz_t(), right.get_mpz_t());
      return result;
    default:
      return result;
  }
}

// Puts parentheses around every operator node, so grouping shows without precedence: "n%10==1"
// becomes "((n % 10) == 1)". Numbers are printed from their value, so leading zeros in the source
// disappear.
void canonical_text(const std::vector<GettextNode>& nodes, int index, std::string& out) {
  const GettextNode& node = nodes[static_cast<size_t>(index)];
  switch (node.kind) {
    case GettextNode::Kind::number:
      out += node.small ? std::to_string(*node.small) : node.big.get_str();
      return;
    case GettextNode::Kind::variable:
      out += 'n';
      return;
    case GettextNode::Kind::unary:
      out += '(';
      out += op_text(node.op);
      canonical_text(nodes, node.a, out);
      out += ')';
      return;
    case GettextNode::Kind::binary:
      out += '(';
      canonical_text(nodes, node.a, out);
      out += ' ';
      out += op_text(node.op);
      out += ' ';
      canonical_text(nodes, node.b, out);
      out += ')';
      return;
    case GettextNode::Kind::conditional:
      out += '(';
      canonical_text(nodes, node.a, out);
      out += " ? ";
      canonical_text(nodes, node.b, out);
      out += " : ";
      canonical_text(nodes, node.c, out);
      out += ')';
      return;
  }
}

}  // namespace

// --- GettextExpression ------------------------------------------------------------------------

mpz_class GettextExpression::evaluate(const mpz_class& n) const {
  // The root is the last node. parse() returns only after at least one operand has been added, so
  // the vector it hands over is not empty.
  return evaluate_big(nodes_, static_cast<int>(nodes_.size()) - 1, n);
}

std::optional<int64_t> GettextExpression::evaluate_64(int64_t n) const {
  // One literal beyond 64 bits rules out this path for the whole expression, even if the literal
  // sits in a branch that n would not select.
  if (!fits_64_bits_) return std::nullopt;
  int64_t out = 0;
  if (!evaluate_small(nodes_, static_cast<int>(nodes_.size()) - 1, n, out)) return std::nullopt;
  return out;
}

std::string GettextExpression::canonical() const {
  std::string out;
  canonical_text(nodes_, static_cast<int>(nodes_.size()) - 1, out);
  return out;
}

// --- GettextParser ----------------------------------------------------------------------------

GettextParser::GettextParser(std::string_view expression, int64_t maximum_tokens)
    : tokens_(tokenize(expression, maximum_tokens)) {}

const std::string* GettextParser::peek() const {
  return position_ < tokens_.size() ? &tokens_[position_] : nullptr;
}

// Consumes the token only on a match. At the end of the input the error names None in place of a
// token.
void GettextParser::expect(std::string_view expected) {
  const std::string* token = peek();
  if (token && *token == expected) {
    ++position_;
    return;
  }
  throw_error(ErrorCode::gettext_plural_token_expected, quoted(expected),
              token ? quoted(*token) : std::string("None"));
}

// Node storage is reset at the start, because a previous call moved it out, but the position is
// not. A second parse therefore needs set_position first, or it finds no operand.
std::shared_ptr<const GettextExpression> GettextParser::parse() {
  nodes_.clear();
  heights_.clear();
  fits_64_bits_ = true;
  const size_t first = position_;
  conditional(0);
  // The grammar stops at the first token it cannot use, so leftovers must be refused here: in "n
  // 1" the "1" would otherwise be silently ignored.
  if (const std::string* token = peek())
    throw_error(ErrorCode::gettext_plural_token_unexpected, quoted(*token));
  std::string source;
  for (size_t k = first; k < tokens_.size(); ++k) {
    if (k > first) source += ' ';
    source += tokens_[k];
  }
  return std::make_shared<const GettextExpression>(std::move(nodes_), fits_64_bits_,
                                                   std::move(source));
}

// Appends a node whose children are already stored and returns its index; this order is what puts
// the root last. heights_ runs parallel to nodes_.
int GettextParser::add(GettextNode node) {
  int height = 1;
  for (int child : {node.a, node.b, node.c})
    if (child >= 0) height = std::max(height, heights_[static_cast<size_t>(child)] + 1);
  // The depth counter of the parser does not see long chains, which binary() builds in a loop: "n
  // + n + n" has height 3 at an unchanged depth. Evaluation and printing recurse over that height,
  // so a chain of 1000 operators, height 1001, is refused here.
  if (height > kMaxPluralExpressionDepth) throw_error(ErrorCode::gettext_plural_too_deep);
  nodes_.push_back(std::move(node));
  heights_.push_back(height);
  return static_cast<int>(nodes_.size()) - 1;
}

int GettextParser::conditional(int depth) {
  // Parentheses add no node, so the height check in add() cannot see "((((n))))"; this counter
  // bounds the recursion for them.
  if (depth > kMaxPluralExpressionDepth) throw_error(ErrorCode::gettext_plural_too_deep);
  int condition = binary(1, depth);
  const std::string* token = peek();
  if (!token || *token != "?") return condition;
  ++position_;
  int when_true = conditional(depth + 1);
  expect(":");
  // Parsing the last branch as a conditional makes the operator group from the right: "a ? b : c ?
  // d : e" reads as "a ? b : (c ? d : e)".
  int when_false = conditional(depth + 1);
  GettextNode node{GettextNode::Kind::conditional};
  node.a = condition;
  node.b = when_true;
  node.c = when_false;
  return add(std::move(node));
}

// Precedence climbing: folds operators of at least the given precedence into left and leaves
// weaker ones to the caller. Depth is passed on unchanged because the minimum rises with each
// nested call, which limits that nesting by itself.
int GettextParser::binary(int minimum_precedence, int depth) {
  int left = unary(depth);
  for (;;) {
    const BinaryOperator* op = binary_operator(peek());
    if (!op || op->precedence < minimum_precedence) return left;
    ++position_;
    // One above the operator's own precedence, so equal operators group from the left: "9 - 4 - 3"
    // is (9 - 4) - 3 = 2. In "1 + 2 * 3" the minimum is 6, so the right side takes in "2 * 3".
    int right = binary(op->precedence + 1, depth);
    GettextNode node{GettextNode::Kind::binary};
    node.op = op->op;
    node.a = left;
    node.b = right;
    left = add(std::move(node));
  }
}

int GettextParser::unary(int depth) {
  if (depth > kMaxPluralExpressionDepth) throw_error(ErrorCode::gettext_plural_too_deep);
  const std::string* token = peek();
  if (token && (*token == "!" || *token == "+" || *token == "-")) {
    GettextOperator op = *token == "!"   ? GettextOperator::logical_not
                         : *token == "+" ? GettextOperator::unary_plus
                                         : GettextOperator::negate;
    ++position_;
    GettextNode node{GettextNode::Kind::unary};
    node.op = op;
    // The operand is another unary, not a binary expression, so a prefix binds tighter than any
    // binary operator: "!n == 1" means "(!n) == 1".
    node.a = unary(depth + 1);
    return add(std::move(node));
  }
  return primary(depth);
}

int GettextParser::primary(int depth) {
  const std::string* token = peek();
  if (!token) throw_error(ErrorCode::gettext_plural_ended);
  ++position_;
  if (*token == "n") return add(GettextNode{GettextNode::Kind::variable});
  if (is_digit(token->front())) {
    GettextNode node{GettextNode::Kind::number};
    // The explicit base 10 keeps a leading zero from meaning octal: "010" is ten.
    node.big = mpz_class(*token, 10);
    if (node.big.fits_slong_p()) {
      node.small = node.big.get_si();
    } else {
      fits_64_bits_ = false;
    }
    return add(std::move(node));
  }
  if (*token == "(") {
    int inner = conditional(depth + 1);
    expect(")");
    // The inner node stands for the group itself, as the tree shape already records the grouping.
    return inner;
  }
  throw_error(ErrorCode::gettext_plural_operand_expected, quoted(*token));
}

// --- header and index --------------------------------------------------------------------

PluralForms parse_plural_forms(std::string_view header, int64_t maximum_tokens) {
  // Both settings must be present. The form count is checked before the expression is parsed, so
  // its error comes first if both are bad.
  const PluralFormsSettings settings = find_plural_forms_settings(header);
  if (!settings.nplurals || !settings.expression) throw_error(ErrorCode::plural_forms_incomplete);
  const std::string_view digits = *settings.nplurals;
  // Leading zeros do not count toward the length, so "002" gives 2. For all zeros the search finds
  // nothing, the minimum clamps to the size and the empty rest gives 0, which is refused.
  std::string_view significant =
      digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
  int nplurals = 0;  // stays 0 (refused) for more than two significant digits
  if (significant.size() <= 2)
    for (char d : significant) nplurals = nplurals * 10 + (d - '0');
  if (nplurals < 1 || nplurals > 32) throw_error(ErrorCode::nplurals_out_of_range);
  std::string expression(text::strip_interpreter_space(*settings.expression));
  GettextParser parser(expression, maximum_tokens);
  return PluralForms{nplurals, expression, parser.parse()};
}

namespace {

// The range test comes before the conversion, so the narrowing to int cannot lose anything.
int checked_index(const mpz_class& result, int nplurals, const mpz_class& n) {
  if (result < 0 || result >= nplurals)
    throw_error(ErrorCode::plural_index_out_of_range, result.get_str(), nplurals - 1, n.get_str());
  return static_cast<int>(result.get_si());
}

}  // namespace

int plural_index(const GettextExpression& root, int nplurals, const mpz_class& n) {
  return checked_index(root.evaluate(n), nplurals, n);
}

int plural_index_64(const GettextExpression& root, int nplurals, uint64_t n) {
  // Larger counts would not survive the cast to a signed integer and go straight to the big
  // evaluator.
  if (n <= static_cast<uint64_t>(INT64_MAX)) {
    if (std::optional<int64_t> result = root.evaluate_64(static_cast<int64_t>(n))) {
      if (*result >= 0 && *result < nplurals) return static_cast<int>(*result);
      // The value is exact but outside the range; checked_index is called only to raise the same
      // error as the big path, without evaluating again.
      return checked_index(mpz_class(static_cast<long>(*result)), nplurals,
                           mpz_class(static_cast<unsigned long>(n)));
    }
  }
  return plural_index(root, nplurals, mpz_class(static_cast<unsigned long>(n)));
}

}  // namespace pavix::messages
