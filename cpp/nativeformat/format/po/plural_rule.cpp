#include "po/plural_rule.hpp"

#include <initializer_list>
#include <string>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "po/header.hpp"
#include "po/limits.hpp"

namespace pavix::po {
namespace {

using Node = PluralExpression::Node;

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  // What the text is.
  enum class Outcome : std::uint8_t { expression, not_one, too_deep, too_long };

  // The root node, or none when the text is no whole expression, or one past the bounds.
  std::optional<int> parse() {
    const int root = conditional();
    skip_space();
    if (too_deep_) {
      outcome_ = Outcome::too_deep;
    } else if (root < 0 || at_ != text_.size()) {
      outcome_ = Outcome::not_one;
    } else if (nodes_.size() > kMaxPluralExpressionNodes) {
      outcome_ = Outcome::too_long;
    } else {
      return root;
    }
    return std::nullopt;
  }
  std::vector<Node> take_nodes() { return std::move(nodes_); }
  Outcome outcome() const { return outcome_; }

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
    // Past the bound on parts the text is still read to its end, keeping no more of them:
    // whether it is an expression at all, or nests too deeply, is told apart from its length.
    if (nodes_.size() >= kMaxPluralExpressionNodes) {
      nodes_.resize(kMaxPluralExpressionNodes + 1);
      return 0;
    }
    nodes_.push_back(node);
    return static_cast<int>(nodes_.size() - 1);
  }
  int binary(std::string_view op, int left, int right) {
    if (left < 0 || right < 0) return -1;
    return add({.op = op[0], .op2 = op.size() > 1 ? op[1] : '\0', .a = left, .b = right});
  }

  // Each rule that reads an expression inside another ("?:", "!", parentheses) goes one level
  // down; past kMaxPluralExpressionDepth the reading stops before the stack runs out. Nodes
  // are made on the way back up, so their bound alone would come too late.
  template <typename Read>
  int nested(Read read) {
    if (too_deep_ || depth_ >= kMaxPluralExpressionDepth) {
      too_deep_ = true;
      return -1;
    }
    ++depth_;
    const int result = read();
    --depth_;
    return result;
  }

  int conditional() {
    return nested([this] { return conditional_below(); });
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
      const int operand = nested([this] { return unary(); });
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
  std::size_t depth_ = 0;  // of the expressions being read inside others
  bool too_deep_ = false;
  Outcome outcome_ = Outcome::expression;
  std::vector<Node> nodes_;  // one past kMaxPluralExpressionNodes once there are too many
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

// The text after "plural=" up to the next ";", none without that key.
std::optional<std::string_view> expression_text(std::string_view plural_forms) {
  constexpr std::string_view kKey = "plural=";
  std::size_t key = plural_forms.find(kKey);
  // "nplurals=" holds "plural=" too: the expression's key stands alone.
  while (key != std::string_view::npos && key > 0 && plural_forms[key - 1] == 'n')
    key = plural_forms.find(kKey, key + 1);
  if (key == std::string_view::npos) return std::nullopt;
  const std::string_view text = plural_forms.substr(key + kKey.size());
  return text.substr(0, text.find(';'));
}

std::vector<std::uint64_t> rule_counts() {
  std::vector<std::uint64_t> counts;
  for (std::uint64_t n = 0; n <= 2000; ++n) counts.push_back(n);
  counts.insert(counts.end(), {10000, 100000, 1000000, 2000000, 10000000});
  return counts;
}

}  // namespace

std::optional<PluralExpression> PluralExpression::read(std::string_view plural_forms,
                                                       Reading* reading) {
  if (reading) *reading = Reading::missing;
  const std::optional<std::string_view> text = expression_text(plural_forms);
  if (!text) return std::nullopt;
  Parser parser(*text);
  const std::optional<int> root = parser.parse();
  if (reading) {
    switch (parser.outcome()) {
      case Parser::Outcome::expression:
        *reading = Reading::read;
        break;
      case Parser::Outcome::not_one:
        *reading = Reading::not_an_expression;
        break;
      case Parser::Outcome::too_deep:
        *reading = Reading::too_deep;
        break;
      case Parser::Outcome::too_long:
        *reading = Reading::too_long;
        break;
    }
  }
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

std::optional<std::string> carried_plural_rule(const std::vector<TextPair>& header_fields,
                                               std::string_view file) {
  const std::string* value = plural_forms_field(header_fields);
  if (!value) return std::nullopt;
  PluralExpression::Reading reading{};
  PluralExpression::read(*value, &reading);
  if (reading == PluralExpression::Reading::too_deep)
    throw_error(ErrorCode::po_plural_expression_too_deep, std::string(file),
                kMaxPluralExpressionDepth);
  // A rule gettext cannot use is carried all the same, so that a writer given the forms
  // without their catalogue refuses them as it refuses the catalogue. Only a value that
  // states no count of forms in digits (a template's "nplurals=INTEGER") says nothing.
  if (plural_meaning(*value) || plural_forms_refused(*value) ||
      parse_plural_forms_header(header_fields))
    return *value;
  return std::nullopt;
}

bool is_placeholder_plural_forms(std::string_view plural_forms) {
  return !parse_plural_forms_header({{"Plural-Forms", std::string(plural_forms)}}) &&
         !plural_forms_refused(plural_forms);
}

bool plural_forms_refused(std::string_view plural_forms) {
  // gettext reads nplurals from its own setting and the expression from "plural=": a value
  // that lacks either is refused only by a translated plural message, which needs both. A
  // template's "nplurals=INTEGER" is left to that check too, so that a template is written.
  bool counts_forms = false;  // nplurals is given in digits
  for (std::string_view rest = plural_forms; !rest.empty();) {
    const std::size_t semicolon = rest.find(';');
    std::string_view piece = rest.substr(0, semicolon);
    rest.remove_prefix(semicolon == std::string_view::npos ? rest.size() : semicolon + 1);
    piece.remove_prefix(std::min(piece.find_first_not_of(" \t"), piece.size()));
    if (!piece.starts_with("nplurals")) continue;
    piece.remove_prefix(std::min(piece.find_first_not_of(" \t", 8), piece.size()));
    if (!piece.starts_with('=')) continue;
    piece.remove_prefix(std::min(piece.find_first_not_of(" \t", 1), piece.size()));
    counts_forms = !piece.empty() && piece.front() >= '0' && piece.front() <= '9';
  }
  const std::optional<std::uint32_t> nplurals =
      parse_plural_forms_header({{"Plural-Forms", std::string(plural_forms)}});
  if (counts_forms && !nplurals) return true;  // "nplurals=0", or past any count
  PluralExpression::Reading reading{};
  const std::optional<PluralExpression> expression = PluralExpression::read(plural_forms, &reading);
  if (!nplurals) return false;
  // One longer than the bound on parts is an expression all the same: gettext reads it.
  if (!expression)
    return reading != PluralExpression::Reading::too_long &&
           reading != PluralExpression::Reading::missing;
  for (const std::uint64_t n : plural_rule_counts()) {
    // A negative value is a huge one here: past nplurals too.
    const std::optional<std::uint64_t> form = expression->value(n);
    if (!form || *form >= *nplurals) return true;
  }
  return false;
}

std::optional<std::string> carried_plural_rule_of_metadata(std::string_view metadata_json) {
  try {
    return carried_plural_rule(decode_po_metadata_json(metadata_json), "");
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
