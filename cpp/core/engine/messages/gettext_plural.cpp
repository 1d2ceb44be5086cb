#include "messages/gettext_plural.hpp"

#include <algorithm>
#include <array>

#include "pavix/text/interpreter_space.hpp"
#include "pavix/text/utf8.hpp"

namespace pavix::gettext {
namespace {

// Deeper trees are refused, so that parsing and evaluation never exhaust the stack even
// when a caller raises the token limit far beyond its default.
constexpr int kMaximumDepth = 1000;

struct BinaryOperator {
  std::string_view token;
  Op op;
  int precedence;
};

constexpr std::array<BinaryOperator, 13> kBinary = {{
    {"||", Op::logical_or, 1},
    {"&&", Op::logical_and, 2},
    {"==", Op::equal, 3},
    {"!=", Op::not_equal, 3},
    {"<", Op::less, 4},
    {"<=", Op::less_equal, 4},
    {">", Op::greater, 4},
    {">=", Op::greater_equal, 4},
    {"+", Op::add, 5},
    {"-", Op::subtract, 5},
    {"*", Op::multiply, 6},
    {"/", Op::divide, 6},
    {"%", Op::modulo, 6},
}};

const BinaryOperator* binary_operator(const std::string* token) {
  if (!token) return nullptr;
  for (const BinaryOperator& entry : kBinary)
    if (entry.token == *token) return &entry;
  return nullptr;
}

std::string_view op_text(Op op) {
  switch (op) {
    case Op::logical_not:
      return "!";
    case Op::unary_plus:
      return "+";
    case Op::negate:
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

std::vector<std::string> tokenize(std::string_view expression, int64_t maximum_tokens) {
  static constexpr std::array<std::string_view, 6> kPairs = {"||", "&&", "==", "!=", "<=", ">="};
  static constexpr std::string_view kSingles = "?:()!%*/+-<>";
  std::vector<std::string> tokens;
  size_t pos = 0;
  while (pos < expression.size()) {
    size_t start = pos;
    while (size_t length = text::interpreter_space_length_at(expression, pos)) pos += length;
    size_t length = 0;
    if (pos < expression.size()) {
      char c = expression[pos];
      if (is_digit(c)) {
        while (pos + length < expression.size() && is_digit(expression[pos + length])) ++length;
      } else if (c == 'n') {
        length = 1;
      } else if (std::find(kPairs.begin(), kPairs.end(), expression.substr(pos, 2)) !=
                 kPairs.end()) {
        length = 2;
      } else if (kSingles.find(c) != std::string_view::npos) {
        length = 1;
      }
    }
    if (length == 0)
      throw GettextPluralError("Unsupported token at character " +
                               std::to_string(text::code_point_count(expression.substr(0, start))));
    tokens.emplace_back(expression.substr(pos, length));
    if (static_cast<int64_t>(tokens.size()) > maximum_tokens)
      throw GettextPluralError("Plural expression exceeds " + std::to_string(maximum_tokens) +
                               " tokens");
    pos += length;
  }
  return tokens;
}

// Integer division and remainder rounded toward negative infinity, in 64 bits; false when
// the result does not fit.
bool floor_divide(int64_t a, int64_t b, int64_t& out) {
  if (a == INT64_MIN && b == -1) return false;
  int64_t q = a / b;
  if (a % b != 0 && ((a < 0) != (b < 0))) --q;
  out = q;
  return true;
}

int64_t floor_modulo(int64_t a, int64_t b) {
  if (b == -1) return 0;
  int64_t r = a % b;
  if (r != 0 && ((r < 0) != (b < 0))) r += b;
  return r;
}

[[noreturn]] void fail_division(Op op) {
  throw GettextPluralError(op == Op::divide ? "Division by zero in plural expression"
                                            : "Modulo by zero in plural expression");
}

// Evaluation in 64 bits; returns false as soon as a value would not fit.
bool evaluate_small(const std::vector<Node>& nodes, int index, int64_t n, int64_t& out) {
  const Node& node = nodes[static_cast<size_t>(index)];
  switch (node.kind) {
    case Node::Kind::number:
      if (!node.small) return false;
      out = *node.small;
      return true;
    case Node::Kind::variable:
      out = n;
      return true;
    case Node::Kind::unary: {
      int64_t v = 0;
      if (!evaluate_small(nodes, node.a, n, v)) return false;
      if (node.op == Op::logical_not)
        out = v == 0;
      else if (node.op == Op::unary_plus)
        out = v;
      else if (v == INT64_MIN)
        return false;
      else
        out = -v;
      return true;
    }
    case Node::Kind::conditional: {
      int64_t condition = 0;
      if (!evaluate_small(nodes, node.a, n, condition)) return false;
      return evaluate_small(nodes, condition != 0 ? node.b : node.c, n, out);
    }
    case Node::Kind::binary:
      break;
  }
  int64_t left = 0, right = 0;
  if (!evaluate_small(nodes, node.a, n, left)) return false;
  if (node.op == Op::logical_and || node.op == Op::logical_or) {
    if ((node.op == Op::logical_and) == (left == 0)) {
      out = node.op == Op::logical_or;
      return true;
    }
    if (!evaluate_small(nodes, node.b, n, right)) return false;
    out = right != 0;
    return true;
  }
  if (!evaluate_small(nodes, node.b, n, right)) return false;
  switch (node.op) {
    case Op::equal:
      out = left == right;
      return true;
    case Op::not_equal:
      out = left != right;
      return true;
    case Op::less:
      out = left < right;
      return true;
    case Op::less_equal:
      out = left <= right;
      return true;
    case Op::greater:
      out = left > right;
      return true;
    case Op::greater_equal:
      out = left >= right;
      return true;
    case Op::add:
      return !__builtin_add_overflow(left, right, &out);
    case Op::subtract:
      return !__builtin_sub_overflow(left, right, &out);
    case Op::multiply:
      return !__builtin_mul_overflow(left, right, &out);
    case Op::divide:
      if (right == 0) fail_division(node.op);
      return floor_divide(left, right, out);
    case Op::modulo:
      if (right == 0) fail_division(node.op);
      out = floor_modulo(left, right);
      return true;
    default:
      return false;
  }
}

mpz_class evaluate_big(const std::vector<Node>& nodes, int index, const mpz_class& n) {
  const Node& node = nodes[static_cast<size_t>(index)];
  switch (node.kind) {
    case Node::Kind::number:
      return node.small ? mpz_class(static_cast<long>(*node.small)) : node.big;
    case Node::Kind::variable:
      return n;
    case Node::Kind::unary: {
      mpz_class v = evaluate_big(nodes, node.a, n);
      if (node.op == Op::logical_not) return mpz_class(v == 0 ? 1 : 0);
      if (node.op == Op::unary_plus) return v;
      return mpz_class(-v);
    }
    case Node::Kind::conditional:
      return evaluate_big(nodes, evaluate_big(nodes, node.a, n) != 0 ? node.b : node.c, n);
    case Node::Kind::binary:
      break;
  }
  mpz_class left = evaluate_big(nodes, node.a, n);
  if (node.op == Op::logical_and || node.op == Op::logical_or) {
    if ((node.op == Op::logical_and) == (left == 0))
      return mpz_class(node.op == Op::logical_or ? 1 : 0);
    return mpz_class(evaluate_big(nodes, node.b, n) != 0 ? 1 : 0);
  }
  mpz_class right = evaluate_big(nodes, node.b, n);
  mpz_class result;
  switch (node.op) {
    case Op::equal:
      return mpz_class(left == right ? 1 : 0);
    case Op::not_equal:
      return mpz_class(left != right ? 1 : 0);
    case Op::less:
      return mpz_class(left < right ? 1 : 0);
    case Op::less_equal:
      return mpz_class(left <= right ? 1 : 0);
    case Op::greater:
      return mpz_class(left > right ? 1 : 0);
    case Op::greater_equal:
      return mpz_class(left >= right ? 1 : 0);
    case Op::add:
      return mpz_class(left + right);
    case Op::subtract:
      return mpz_class(left - right);
    case Op::multiply:
      return mpz_class(left * right);
    case Op::divide:
      if (right == 0) fail_division(node.op);
      mpz_fdiv_q(result.get_mpz_t(), left.get_mpz_t(), right.get_mpz_t());
      return result;
    case Op::modulo:
      if (right == 0) fail_division(node.op);
      mpz_fdiv_r(result.get_mpz_t(), left.get_mpz_t(), right.get_mpz_t());
      return result;
    default:
      return result;
  }
}

void canonical_text(const std::vector<Node>& nodes, int index, std::string& out) {
  const Node& node = nodes[static_cast<size_t>(index)];
  switch (node.kind) {
    case Node::Kind::number:
      out += node.small ? std::to_string(*node.small) : node.big.get_str();
      return;
    case Node::Kind::variable:
      out += 'n';
      return;
    case Node::Kind::unary:
      out += '(';
      out += op_text(node.op);
      canonical_text(nodes, node.a, out);
      out += ')';
      return;
    case Node::Kind::binary:
      out += '(';
      canonical_text(nodes, node.a, out);
      out += ' ';
      out += op_text(node.op);
      out += ' ';
      canonical_text(nodes, node.b, out);
      out += ')';
      return;
    case Node::Kind::conditional:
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

// --- header reading -------------------------------------------------------------------

class HeaderScanner {
 public:
  explicit HeaderScanner(std::string_view text) : text_(text) {}

  size_t skip_space(size_t pos) const {
    while (size_t length = text::interpreter_space_length_at(text_, pos)) pos += length;
    return pos;
  }
  bool word_at(size_t pos, std::string_view word) const {
    return text_.substr(pos, word.size()) == word;
  }
  // Start positions of a setting: the start of the text and every place after a ";".
  template <class Try>
  bool each_setting_start(Try&& attempt) const {
    for (size_t pos = 0; pos <= text_.size(); ++pos)
      if ((pos == 0 || text_[pos - 1] == ';') && attempt(pos)) return true;
    return false;
  }
  // "name = " at `pos` (white space allowed around both); the position after "=" or npos.
  size_t assignment(size_t pos, std::string_view name) const {
    pos = skip_space(pos);
    if (!word_at(pos, name)) return std::string_view::npos;
    pos = skip_space(pos + name.size());
    return word_at(pos, "=") ? pos + 1 : std::string_view::npos;
  }
  // White space, ";", then only white space up to a line feed or the end of the text.
  bool terminated_at(size_t pos) const {
    pos = skip_space(pos);
    if (!word_at(pos, ";")) return false;
    ++pos;
    while (size_t length = text::interpreter_space_length_at(text_, pos)) {
      if (text_[pos] == '\n') return true;
      pos += length;
    }
    return pos == text_.size();
  }
  std::string_view text() const { return text_; }

 private:
  std::string_view text_;
};

std::optional<std::string_view> find_nplurals(const HeaderScanner& scan) {
  std::optional<std::string_view> digits;
  scan.each_setting_start([&](size_t pos) {
    size_t at = scan.assignment(pos, "nplurals");
    if (at == std::string_view::npos) return false;
    at = scan.skip_space(at);
    size_t end = at;
    while (end < scan.text().size() && is_digit(scan.text()[end])) ++end;
    if (end == at || !scan.word_at(scan.skip_space(end), ";")) return false;
    digits = scan.text().substr(at, end - at);
    return true;
  });
  return digits;
}

// The shortest run of characters on one line after "plural =" that a terminating ";"
// follows; leading white space is left out of it unless nothing else would do.
std::optional<std::string_view> find_plural(const HeaderScanner& scan) {
  std::optional<std::string_view> found;
  std::string_view text = scan.text();
  scan.each_setting_start([&](size_t pos) {
    size_t after_equals = scan.assignment(pos, "plural");
    if (after_equals == std::string_view::npos) return false;
    size_t start = scan.skip_space(after_equals);
    for (size_t end = start + 1; end <= text.size() && text[end - 1] != '\n'; ++end) {
      if (scan.terminated_at(end)) {
        found = text.substr(start, end - start);
        return true;
      }
    }
    bool has_line_character = std::any_of(text.begin() + static_cast<std::ptrdiff_t>(after_equals),
                                          text.begin() + static_cast<std::ptrdiff_t>(start),
                                          [](char c) { return c != '\n'; });
    if (start > after_equals && has_line_character && scan.terminated_at(start)) {
      found = std::string_view();  // white space only
      return true;
    }
    return false;
  });
  return found;
}

}  // namespace

// --- Expression ------------------------------------------------------------------------

mpz_class Expression::evaluate(const mpz_class& n) const {
  return evaluate_big(nodes_, static_cast<int>(nodes_.size()) - 1, n);
}

std::optional<int64_t> Expression::evaluate_64(int64_t n) const {
  if (!fits_64_bits_) return std::nullopt;
  int64_t out = 0;
  if (!evaluate_small(nodes_, static_cast<int>(nodes_.size()) - 1, n, out)) return std::nullopt;
  return out;
}

std::string Expression::canonical() const {
  std::string out;
  canonical_text(nodes_, static_cast<int>(nodes_.size()) - 1, out);
  return out;
}

// --- Parser ----------------------------------------------------------------------------

Parser::Parser(std::string_view expression, int64_t maximum_tokens)
    : tokens_(tokenize(expression, maximum_tokens)) {}

const std::string* Parser::peek() const {
  return position_ < tokens_.size() ? &tokens_[position_] : nullptr;
}

void Parser::expect(std::string_view expected) {
  const std::string* token = peek();
  if (token && *token == expected) {
    ++position_;
    return;
  }
  throw GettextPluralError("Expected " + quoted(expected) + ", got " +
                           (token ? quoted(*token) : std::string("None")));
}

std::shared_ptr<const Expression> Parser::parse() {
  nodes_.clear();
  heights_.clear();
  fits_64_bits_ = true;
  conditional(0);
  if (const std::string* token = peek())
    throw GettextPluralError("Unexpected token " + quoted(*token));
  return std::make_shared<const Expression>(std::move(nodes_), fits_64_bits_);
}

int Parser::add(Node node) {
  int height = 1;
  for (int child : {node.a, node.b, node.c})
    if (child >= 0) height = std::max(height, heights_[static_cast<size_t>(child)] + 1);
  if (height > kMaximumDepth) throw GettextPluralError("Plural expression nests too deeply");
  nodes_.push_back(std::move(node));
  heights_.push_back(height);
  return static_cast<int>(nodes_.size()) - 1;
}

int Parser::conditional(int depth) {
  if (depth > kMaximumDepth) throw GettextPluralError("Plural expression nests too deeply");
  int condition = binary(1, depth);
  const std::string* token = peek();
  if (!token || *token != "?") return condition;
  ++position_;
  int when_true = conditional(depth + 1);
  expect(":");
  int when_false = conditional(depth + 1);
  Node node{Node::Kind::conditional};
  node.a = condition;
  node.b = when_true;
  node.c = when_false;
  return add(std::move(node));
}

int Parser::binary(int minimum_precedence, int depth) {
  int left = unary(depth);
  for (;;) {
    const BinaryOperator* op = binary_operator(peek());
    if (!op || op->precedence < minimum_precedence) return left;
    ++position_;
    int right = binary(op->precedence + 1, depth);
    Node node{Node::Kind::binary};
    node.op = op->op;
    node.a = left;
    node.b = right;
    left = add(std::move(node));
  }
}

int Parser::unary(int depth) {
  if (depth > kMaximumDepth) throw GettextPluralError("Plural expression nests too deeply");
  const std::string* token = peek();
  if (token && (*token == "!" || *token == "+" || *token == "-")) {
    Op op = *token == "!" ? Op::logical_not : *token == "+" ? Op::unary_plus : Op::negate;
    ++position_;
    Node node{Node::Kind::unary};
    node.op = op;
    node.a = unary(depth + 1);
    return add(std::move(node));
  }
  return primary(depth);
}

int Parser::primary(int depth) {
  const std::string* token = peek();
  if (!token) throw GettextPluralError("Unexpected end of plural expression");
  ++position_;
  if (*token == "n") return add(Node{Node::Kind::variable});
  if (is_digit(token->front())) {
    Node node{Node::Kind::number};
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
    return inner;
  }
  throw GettextPluralError("Expected number, n, or parenthesis; got " + quoted(*token));
}

// --- header and index --------------------------------------------------------------------

PluralForms parse_plural_forms(std::string_view header, int64_t maximum_tokens) {
  HeaderScanner scan(header);
  std::optional<std::string_view> digits = find_nplurals(scan);
  std::optional<std::string_view> plural = find_plural(scan);
  if (!digits || !plural)
    throw GettextPluralError(
        "Plural-Forms must contain nplurals and a terminated plural expression");
  std::string_view significant =
      digits->substr(std::min(digits->find_first_not_of('0'), digits->size()));
  int nplurals = 0;  // stays 0 (refused) for more than two significant digits
  if (significant.size() <= 2)
    for (char d : significant) nplurals = nplurals * 10 + (d - '0');
  if (nplurals < 1 || nplurals > 32) throw GettextPluralError("nplurals must be between 1 and 32");
  std::string expression(text::strip_interpreter_space(*plural));
  Parser parser(expression, maximum_tokens);
  return PluralForms{nplurals, expression, parser.parse()};
}

namespace {

int checked_index(const mpz_class& result, int nplurals, const mpz_class& n) {
  if (result < 0 || result >= nplurals)
    throw GettextPluralError("Plural expression returned " + result.get_str() + ", outside 0.." +
                             std::to_string(nplurals - 1) + " for n=" + n.get_str());
  return static_cast<int>(result.get_si());
}

}  // namespace

int plural_index(const Expression& root, int nplurals, const mpz_class& n) {
  return checked_index(root.evaluate(n), nplurals, n);
}

int plural_index_64(const Expression& root, int nplurals, uint64_t n) {
  if (n <= static_cast<uint64_t>(INT64_MAX)) {
    if (std::optional<int64_t> result = root.evaluate_64(static_cast<int64_t>(n))) {
      if (*result >= 0 && *result < nplurals) return static_cast<int>(*result);
      return checked_index(mpz_class(static_cast<long>(*result)), nplurals,
                           mpz_class(static_cast<unsigned long>(n)));
    }
  }
  return plural_index(root, nplurals, mpz_class(static_cast<unsigned long>(n)));
}

}  // namespace pavix::gettext
