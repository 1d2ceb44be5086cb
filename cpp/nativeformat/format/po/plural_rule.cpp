#include "po/plural_rule.hpp"

#include <initializer_list>
#include <string>

#include "pavix/common/errors.hpp"
#include "po/header.hpp"
#include "po/limits.hpp"

namespace pavix::po {
namespace {

using Node = PluralExpression::Node;

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  // The root node, or none when the text is no whole expression.
  std::optional<int> parse() {
    const int root = conditional();
    if (depth_ < 0) return std::nullopt;
    skip_space();
    if (root < 0 || at_ != text_.size()) return std::nullopt;
    return root;
  }
  std::vector<Node> take_nodes() { return std::move(nodes_); }

 private:
  void skip_space() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }
  bool take(std::string_view token) {
    skip_space();
    if (text_.substr(at_, token.size()) != token) return false;
    // "<" is not the start of "<=", nor "!" of "!=".
    if (token.size() == 1 && at_ + 1 < text_.size() && text_[at_ + 1] == '=' &&
        std::string_view("<>!=").find(token[0]) != std::string_view::npos)
      return false;
    at_ += token.size();
    return true;
  }
  int add(Node node) {
    if (nodes_.size() >= kMaxPluralExpressionNodes) return -1;
    nodes_.push_back(node);
    return static_cast<int>(nodes_.size() - 1);
  }
  int binary(std::string_view op, int left, int right) {
    if (left < 0 || right < 0) return -1;
    return add({.op = op[0], .op2 = op.size() > 1 ? op[1] : '\0', .a = left, .b = right});
  }

  int conditional() {
    // Parentheses nest without making nodes: their depth is bounded as the nodes are.
    if (depth_ < 0 || ++depth_ > static_cast<int>(kMaxPluralExpressionNodes)) {
      depth_ = -1;
      return -1;
    }
    const int result = conditional_below();
    if (depth_ > 0) --depth_;
    return result;
  }
  int conditional_below() {
    const int condition = logical_or();
    if (condition < 0 || !take("?")) return condition;
    const int when_true = conditional();
    if (when_true < 0 || !take(":")) return -1;
    const int when_false = conditional();
    if (when_false < 0) return -1;
    return add({.op = '?', .a = condition, .b = when_true, .c = when_false});
  }
  // Each level: operands of the next level joined by its operators, left to right.
  template <typename Next>
  int level(std::initializer_list<std::string_view> ops, Next next) {
    int left = (this->*next)();
    for (bool more = left >= 0; more;) {
      more = false;
      for (std::string_view op : ops) {
        if (!take(op)) continue;
        left = binary(op, left, (this->*next)());
        more = left >= 0;
        break;
      }
    }
    return left;
  }
  int logical_or() { return level({"||"}, &Parser::logical_and); }
  int logical_and() { return level({"&&"}, &Parser::equality); }
  int equality() { return level({"==", "!="}, &Parser::comparison); }
  int comparison() { return level({"<=", ">=", "<", ">"}, &Parser::additive); }
  int additive() { return level({"+", "-"}, &Parser::multiplicative); }
  int multiplicative() { return level({"*", "/", "%"}, &Parser::unary); }
  int unary() {
    if (take("!")) {
      const int operand = unary();
      return operand < 0 ? -1 : add({.op = '~', .a = operand});
    }
    return primary();
  }
  int primary() {
    if (take("(")) {
      const int inner = conditional();
      return inner >= 0 && take(")") ? inner : -1;
    }
    if (take("n")) return add({.op = 'n'});
    skip_space();
    std::uint64_t value = 0;
    const std::size_t start = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
      value = value * 10 + static_cast<std::uint64_t>(text_[at_++] - '0');
    }
    return at_ > start ? add({.op = '#', .value = value}) : -1;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  int depth_ = 0;  // of conditional expressions being read; -1 once past the bound
  std::vector<Node> nodes_;
};

std::optional<std::uint64_t> evaluate(const std::vector<Node>& nodes, int at, std::uint64_t n) {
  const Node& node = nodes[static_cast<std::size_t>(at)];
  switch (node.op) {
    case 'n':
      return n;
    case '#':
      return node.value;
    case '~': {
      const auto operand = evaluate(nodes, node.a, n);
      return operand ? std::optional<std::uint64_t>(*operand == 0) : std::nullopt;
    }
    case '?': {
      const auto condition = evaluate(nodes, node.a, n);
      if (!condition) return std::nullopt;
      return evaluate(nodes, *condition != 0 ? node.b : node.c, n);
    }
    default:
      break;
  }
  const auto left = evaluate(nodes, node.a, n);
  if (!left) return std::nullopt;
  // "&&" and "||" decide on their left operand where they can, as C does.
  if (node.op == '&' && *left == 0) return 0;
  if (node.op == '|' && *left != 0) return 1;
  const auto right = evaluate(nodes, node.b, n);
  if (!right) return std::nullopt;
  const std::uint64_t x = *left;
  const std::uint64_t y = *right;
  switch (node.op) {
    case '&':
    case '|':
      return y != 0;
    case '=':
      return x == y;
    case '!':
      return x != y;
    case '<':
      return node.op2 == '=' ? x <= y : x < y;
    case '>':
      return node.op2 == '=' ? x >= y : x > y;
    case '+':
      return x + y;
    case '-':
      return x - y;
    case '*':
      return x * y;
    case '/':
      return y == 0 ? std::nullopt : std::optional<std::uint64_t>(x / y);
    case '%':
      return y == 0 ? std::nullopt : std::optional<std::uint64_t>(x % y);
    default:
      return std::nullopt;
  }
}

std::vector<std::uint64_t> rule_counts() {
  std::vector<std::uint64_t> counts;
  for (std::uint64_t n = 0; n <= 2000; ++n) counts.push_back(n);
  counts.insert(counts.end(), {10000, 100000, 1000000, 2000000, 10000000});
  return counts;
}

}  // namespace

std::optional<PluralExpression> PluralExpression::read(std::string_view plural_forms) {
  constexpr std::string_view kKey = "plural=";
  std::size_t key = plural_forms.find(kKey);
  // "nplurals=" holds "plural=" too: the expression's key stands alone.
  while (key != std::string_view::npos && key > 0 && plural_forms[key - 1] == 'n')
    key = plural_forms.find(kKey, key + 1);
  if (key == std::string_view::npos) return std::nullopt;
  std::string_view text = plural_forms.substr(key + kKey.size());
  text = text.substr(0, text.find(';'));
  Parser parser(text);
  const std::optional<int> root = parser.parse();
  if (!root) return std::nullopt;
  PluralExpression expression;
  expression.nodes_ = parser.take_nodes();
  expression.root_ = *root;
  return expression;
}

std::optional<std::uint64_t> PluralExpression::value(std::uint64_t n) const {
  return evaluate(nodes_, root_, n);
}

std::optional<std::vector<std::uint32_t>> plural_forms_of(std::string_view plural_forms,
                                                          std::uint32_t nplurals,
                                                          std::span<const std::uint64_t> counts) {
  const std::optional<PluralExpression> expression = PluralExpression::read(plural_forms);
  if (!expression) return std::nullopt;
  std::vector<std::uint32_t> forms;
  forms.reserve(counts.size());
  for (const std::uint64_t n : counts) {
    const std::optional<std::uint64_t> form = expression->value(n);
    if (!form || *form >= nplurals) return std::nullopt;
    forms.push_back(static_cast<std::uint32_t>(*form));
  }
  return forms;
}

std::span<const std::uint64_t> plural_rule_counts() {
  static const std::vector<std::uint64_t> counts = rule_counts();
  return counts;
}

std::optional<PluralMeaning> plural_meaning(std::string_view plural_forms) {
  const std::optional<std::uint32_t> nplurals =
      parse_plural_forms_header({{"Plural-Forms", std::string(plural_forms)}});
  if (!nplurals || *nplurals > kMaxExpectedPluralForms) return std::nullopt;
  std::optional<std::vector<std::uint32_t>> forms =
      plural_forms_of(plural_forms, *nplurals, plural_rule_counts());
  if (!forms) return std::nullopt;
  return PluralMeaning{*nplurals, std::move(*forms)};
}

std::optional<std::string> carried_plural_rule(const std::vector<TextPair>& header_fields) {
  const std::string* value = plural_forms_field(header_fields);
  if (!value || !plural_meaning(*value)) return std::nullopt;
  return *value;
}

std::optional<std::string> carried_plural_rule_of_metadata(std::string_view metadata_json) {
  try {
    return carried_plural_rule(decode_po_metadata_json(metadata_json));
  } catch (const Error&) {
    // Fields nobody can read give no rule; the header's own readers say what is wrong.
    return std::nullopt;
  }
}

std::optional<std::vector<std::optional<std::uint32_t>>> plural_form_mapping(
    const PluralMeaning& from, const PluralMeaning& to) {
  std::vector<std::optional<std::uint32_t>> source_of(to.nplurals);
  for (std::size_t count = 0; count < to.forms.size(); ++count) {
    std::optional<std::uint32_t>& source = source_of[to.forms[count]];
    if (source && *source != from.forms[count]) return std::nullopt;
    source = from.forms[count];
  }
  return source_of;
}

}  // namespace pavix::po
