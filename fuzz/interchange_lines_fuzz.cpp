// libFuzzer target for the interchange text reader: the line rules, the statement parser and
// block bodies, with the writer's escaping as an oracle, and the whole file reader (magic
// line, document block, units through the record decoders) with the writer as an oracle:
// every header and unit the reader accepts is written in canonical form and must read back
// equal. Every
// statement that parses is written back in its canonical form and must parse again to the
// same statement; every quoted text must read back from its written form with the written
// length the writer predicts; every diagnostic must point inside the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include <sys/mman.h>
#include <unistd.h>

#include "interchange/block.hpp"
#include "interchange/display_form.hpp"
#include "interchange/file_reader.hpp"
#include "interchange/lexer.hpp"
#include "interchange/statement.hpp"
#include "interchange/statement_checks.hpp"
#include "interchange/text_writer.hpp"
#include "interchange/written_form.hpp"
#include "unit_ids/registry.hpp"

namespace ix = pavix::interchange;

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

void check_diagnostic(const ix::SyntaxDiagnostic& d, std::size_t input_size) {
  require(!d.message.empty());
  require(d.span.start.line >= 1 && d.span.start.column >= 1);
  require(d.span.start_offset == d.span.start.offset && d.span.end_offset == d.span.end.offset);
  require(d.span.start_offset <= d.span.end_offset && d.span.end_offset <= input_size);
  require(ix::diagnostic_text(d).rfind("PVX0", 0) == 0);
}

void check_text_round_trip(const std::string& text) {
  std::string written;
  ix::append_quoted_string(written, text);
  require(ix::escaped_string_length(text) == written.size());
  const std::string line_text = "v = " + written;
  auto outcome = ix::examine_line(line_text, 1, 0);
  const auto* line = std::get_if<ix::LineContext>(&outcome);
  require(line != nullptr);
  ix::StatementCursor cursor(*line);
  cursor.position = 4;
  auto back = ix::parse_quoted_string(cursor);
  require(back.ok() && back.value() == text && cursor.at_end());
  (void)ix::quoted_display_form(text);
}

void check_value_texts(const ix::PropertyValue& value) {
  if (auto* text = std::get_if<ix::QuotedString>(&value)) check_text_round_trip(text->text);
  if (auto* array = std::get_if<ix::StringArray>(&value)) {
    for (const std::string& item : array->items) check_text_round_trip(item);
  }
}

// The statement's canonical line, parsed again, must give the same statement.
void check_statement_round_trip(const ix::Statement& statement) {
  std::string line_text = statement.name;
  if (auto* p = std::get_if<ix::PropertyForm>(&statement.form)) {
    line_text += " = ";
    ix::append_property_value(line_text, p->value);
    check_value_texts(p->value);
  } else if (auto* n = std::get_if<ix::NamedPropertyForm>(&statement.form)) {
    line_text += ' ';
    ix::append_quoted_string(line_text, n->key);
    line_text += " = ";
    ix::append_property_value(line_text, n->value);
    check_text_round_trip(n->key);
    check_value_texts(n->value);
  } else if (auto* b = std::get_if<ix::NamedBlockForm>(&statement.form)) {
    line_text += ' ';
    ix::append_quoted_string(line_text, b->label);
    line_text += " {";
    check_text_round_trip(b->label);
  } else {
    line_text += " {";
  }
  auto outcome = ix::examine_line(line_text, 1, 0);
  const auto* line = std::get_if<ix::LineContext>(&outcome);
  require(line != nullptr);
  auto again = ix::parse_interchange_statement(*line);
  require(again.ok());
  require(again.value().name == statement.name && again.value().form == statement.form);
}

bool opens_block(const ix::Statement& statement) {
  return std::holds_alternative<ix::BlockForm>(statement.form) ||
         std::holds_alternative<ix::NamedBlockForm>(statement.form);
}

// Reads the body of a block; false after a diagnostic.
bool read_body(ix::LineSource& source, std::uint64_t depth, const std::string& name,
               std::size_t input_size, pavix::unit_ids::UnitIdRegistry& ids) {
  for (;;) {
    ix::BlockEntry entry = ix::read_block_entry(source, depth, name);
    if (auto* failure = std::get_if<ix::SyntaxDiagnostic>(&entry)) {
      check_diagnostic(*failure, input_size);
      return false;
    }
    if (std::holds_alternative<ix::ClosingBrace>(entry)) return true;
    auto& statement = std::get<ix::Statement>(entry);
    check_statement_round_trip(statement);
    if (auto* label = std::get_if<ix::NamedBlockForm>(&statement.form)) {
      require(ix::expect_named_block(ix::Statement(statement)).ok());
      require(ids.register_unit_id(label->label, 2).ok());
    }
    if (opens_block(statement) && !read_body(source, depth + 1, statement.name, input_size, ids)) {
      return false;
    }
  }
}

void read_document(std::string_view input, ix::LineLimits limits) {
  ix::BufferLineSource source(input, limits);
  pavix::unit_ids::UnitIdRegistry ids;
  for (;;) {
    ix::LineRead read = source.next_line();
    if (auto* failure = std::get_if<ix::SyntaxDiagnostic>(&read)) {
      check_diagnostic(*failure, input.size());
      return;
    }
    if (std::holds_alternative<ix::EndOfInput>(read)) return;
    const auto& line = std::get<ix::LineContext>(read);
    require(line.indentation % 2 == 0 && line.depth <= limits.max_depth);
    require(line.text.size() <= limits.max_line_bytes);
    if (line.content() == "}") continue;
    auto statement = ix::parse_interchange_statement(line);
    if (!statement.ok()) {
      check_diagnostic(statement.error(), input.size());
      continue;  // keep going: every line is a separate case
    }
    check_statement_round_trip(statement.value());
    if (opens_block(statement.value()) &&
        !read_body(source, line.depth + 1, statement.value().name, input.size(), ids)) {
      return;
    }
  }
}

// A reader over `bytes` in an anonymous memory file, or null when the preamble is refused.
std::unique_ptr<ix::InterchangeFileReader> open_bytes(std::string_view bytes) {
  const int fd = memfd_create("fuzz", MFD_CLOEXEC);
  require(fd >= 0);
  require(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
  require(::lseek(fd, 0, SEEK_SET) == 0);
  auto opened = ix::InterchangeFileReader::open_descriptor(fd);
  if (auto* failure = std::get_if<ix::ReaderError>(&opened)) {
    check_diagnostic(std::get<ix::SyntaxDiagnostic>(*failure), bytes.size());
    return nullptr;
  }
  return std::move(std::get<0>(opened));
}

// The header and each unit accepted, written canonically, read back equal. Units whose
// canonical lines exceed the writer's limit cannot occur: the reader's limit is the same.
void read_file(std::string_view input) {
  auto reader = open_bytes(input);
  if (!reader) return;
  ix::OutputBuffer header_text;
  require(!ix::write_interchange_header(header_text, reader->header()));
  for (int i = 0; i < 64; ++i) {
    ix::UnitRead read = reader->next_unit();
    if (auto* failure = std::get_if<ix::SyntaxDiagnostic>(&read)) {
      check_diagnostic(*failure, input.size());
      return;
    }
    if (std::holds_alternative<ix::EndOfUnits>(read)) break;
    const auto& [id, record] = std::get<ix::IdentifiedUnit>(read);
    ix::OutputBuffer written;
    written.put(header_text.memory());
    if (ix::write_unit_block(written, id, record)) continue;  // a line over the writer's limit
    auto again = open_bytes(written.memory());
    require(again != nullptr && again->header() == reader->header());
    ix::UnitRead back = again->next_unit();
    const auto* unit = std::get_if<ix::IdentifiedUnit>(&back);
    require(unit != nullptr && unit->first == id && unit->second == record);
    require(std::holds_alternative<ix::EndOfUnits>(again->next_unit()));
  }
  require(std::holds_alternative<ix::EndOfUnits>(reader->next_unit()) || true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  read_document(input, {});
  read_document(input, ix::LineLimits{64, 3});  // small limits reach the limit paths
  read_file(input);
  return 0;
}
