// Runs inputs through the line rules and the statement parser and renders what comes out as
// text, so test tables compare one string per row.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "interchange/block.hpp"
#include "interchange/line.hpp"
#include "interchange/statement.hpp"
#include "interchange/written_form.hpp"

namespace pavix::interchange::testing_support {

// "property name = value", "named property name "k" = value", "block name",
// "named block name "label"" with values in their written form.
inline std::string render(const Statement& statement) {
  std::string out;
  if (auto* p = std::get_if<PropertyForm>(&statement.form)) {
    out = "property " + statement.name + " = ";
    append_property_value(out, p->value);
  } else if (auto* n = std::get_if<NamedPropertyForm>(&statement.form)) {
    out = "named property " + statement.name + " ";
    append_quoted_string(out, n->key);
    out += " = ";
    append_property_value(out, n->value);
  } else if (auto* b = std::get_if<NamedBlockForm>(&statement.form)) {
    out = "named block " + statement.name + " ";
    append_quoted_string(out, b->label);
  } else {
    out = "block " + statement.name;
  }
  return out;
}

// The first significant line of `input`, parsed: its rendering or the diagnostic's text.
inline std::string first_statement(std::string_view input) {
  BufferLineSource source(input);
  LineRead read = source.next_line();
  if (auto* failure = std::get_if<SyntaxDiagnostic>(&read)) return diagnostic_text(*failure);
  if (std::holds_alternative<EndOfInput>(read)) return "end of input";
  auto statement = parse_interchange_statement(std::get<LineContext>(read));
  if (!statement.ok()) return diagnostic_text(statement.error());
  return render(statement.value());
}

// Two comment lines first, so that the statement stands on line 3.
inline std::string on_line_3(std::string_view line) {
  return first_statement("# one\n# two\n" + std::string(line) + "\n");
}

// Every significant line of `source` as "line:depth:[content]@offset", then the diagnostic
// with its offset, or the end: "end", or "end LINE @OFFSET" when `end_position` is asked.
enum class EndMark { plain, with_position };
inline std::vector<std::string> listed_lines(LineSource& source, EndMark end = EndMark::plain) {
  std::vector<std::string> out;
  for (;;) {
    LineRead read = source.next_line();
    if (auto* line = std::get_if<LineContext>(&read)) {
      out.push_back(std::to_string(line->line) + ":" + std::to_string(line->depth) + ":[" +
                    std::string(line->content()) + "]@" + std::to_string(line->start_offset));
      continue;
    }
    if (auto* failure = std::get_if<SyntaxDiagnostic>(&read)) {
      out.push_back(diagnostic_text(*failure) + " @" + std::to_string(failure->span.start_offset));
    } else if (end == EndMark::with_position) {
      const TextPosition at = source.end_position();
      out.push_back("end " + std::to_string(at.line) + " @" + std::to_string(at.offset));
    } else {
      out.push_back("end");
    }
    return out;
  }
}

}  // namespace pavix::interchange::testing_support
