// One statement line of the interchange text: a name followed by "= value" (property),
// "\"key\" = value" (named property), "{" (block) or "\"label\" {" (named block). Spaces
// between the tokens are optional.
#pragma once

#include <string>
#include <variant>

#include "interchange/diagnostic.hpp"
#include "interchange/line.hpp"
#include "interchange/property_value.hpp"

namespace pavix::interchange {

struct PropertyForm {
  PropertyValue value;
  friend bool operator==(const PropertyForm&, const PropertyForm&) = default;
};
struct NamedPropertyForm {
  std::string key;
  PropertyValue value;
  friend bool operator==(const NamedPropertyForm&, const NamedPropertyForm&) = default;
};
struct BlockForm {
  friend bool operator==(const BlockForm&, const BlockForm&) = default;
};
struct NamedBlockForm {
  std::string label;
  friend bool operator==(const NamedBlockForm&, const NamedBlockForm&) = default;
};

using StatementForm = std::variant<PropertyForm, NamedPropertyForm, BlockForm, NamedBlockForm>;

struct Statement {
  StatementForm form;
  std::string name;
  TextSpan span;  // the line's content span (statement_column)

  friend bool operator==(const Statement&, const Statement&) = default;
};

// "property", "named property", "block", "named block".
std::string_view form_word(std::size_t form_index);

// Parses the content of a significant line. Failures: the lexer's, "expected `{`, `=`, or a
// quoted key" and "expected `{` or `=`" (PVX014) at the cursor.
SyntaxResult<Statement> parse_interchange_statement(const LineContext& line);

// The same into `out`, which a reader of many lines keeps, so the line's words are written
// in place rather than moved from result to result; unspecified after a failure.
SyntaxCheck parse_interchange_statement(const LineContext& line, Statement& out);

}  // namespace pavix::interchange
