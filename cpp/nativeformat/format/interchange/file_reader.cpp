#include "interchange/file_reader.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "interchange/limits.hpp"
#include "interchange/record_decoding.hpp"
#include "interchange/statement.hpp"
#include "interchange/statement_checks.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/io/byte_source.hpp"

namespace pavix::interchange {
namespace {

constexpr std::string_view kMagic = "@pavix 1";
constexpr std::string_view kMagicPrefix = "@pavix ";

// At most kMaxQuotedBytes of `text`, cut before a UTF-8 continuation byte, and "..." when
// anything was left out.
std::string capped(std::string_view text) {
  if (text.size() <= kMaxQuotedBytes) return std::string(text);
  std::size_t end = kMaxQuotedBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end)) + "...";
}

SyntaxDiagnostic at_statement(const LineContext& line, DiagnosticKind kind, std::string message) {
  return {std::move(message), statement_column(line), kind};
}

// The magic line's diagnostic, or nothing when it is exactly "@pavix 1". A version other
// than 1 (or no number at all) is unsupported; 1 written another way ("01", "+1") and any
// other line are not a magic line.
std::optional<SyntaxDiagnostic> check_magic(const LineContext& line) {
  const std::string_view text = line.content();
  if (text == kMagic) return std::nullopt;
  if (text.starts_with(kMagicPrefix)) {
    const std::string_view rest = text.substr(kMagicPrefix.size());
    std::string_view digits = rest;
    if (digits.starts_with('+')) digits.remove_prefix(1);
    std::uint32_t version = 0;
    const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), version);
    const bool is_number = !digits.empty() && digits.front() >= '0' && digits.front() <= '9' &&
                           parsed.ec == std::errc() && parsed.ptr == digits.data() + digits.size();
    if (!is_number || version != 1) {
      return at_statement(line, DiagnosticKind::unsupported_version,
                          "unsupported Pavix schema version " + capped(rest));
    }
  }
  return at_statement(line, DiagnosticKind::missing_magic, "expected magic line @pavix 1");
}

// A stray closing brace, a property or another block at the top level.
SyntaxDiagnostic not_a_unit(const TextSpan& span) {
  return {"expected a top-level `unit \"id\" {` block", span, DiagnosticKind::syntax};
}

}  // namespace

InterchangeFileReader::InterchangeFileReader(int descriptor)
    : descriptor_(descriptor), lines_(descriptor) {}

InterchangeFileReader::~InterchangeFileReader() {
  ::close(descriptor_);
}

ReaderOpenResult InterchangeFileReader::open(const std::string& path) {
  if (path.find('\0') != std::string::npos) {
    return OpenFailure{
        failure::IoError::own(failure::IoErrorKind::other, ErrorCode::file_name_contains_nul),
        path};
  }
  int descriptor;
  do {
    descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) return OpenFailure{failure::IoError::from_errno(errno), path};
  if (io::is_directory(descriptor)) {
    ::close(descriptor);
    return OpenFailure{failure::IoError::from_errno(EISDIR), path};
  }
  return open_descriptor(descriptor);
}

ReaderOpenResult InterchangeFileReader::open_descriptor(int descriptor) {
  std::unique_ptr<InterchangeFileReader> reader(new InterchangeFileReader(descriptor));
  if (auto failure = reader->read_preamble()) return std::move(*failure);
  return reader;
}

std::optional<SyntaxDiagnostic> InterchangeFileReader::read_preamble() {
  LineRead magic = lines_.next_line();
  if (auto* failure = std::get_if<SyntaxDiagnostic>(&magic)) return std::move(*failure);
  if (std::holds_alternative<EndOfInput>(magic)) {
    return SyntaxDiagnostic{"missing Pavix magic line", TextSpan::at(lines_.end_position()),
                            DiagnosticKind::missing_magic};
  }
  const LineContext& magic_line = std::get<LineContext>(magic);
  if (auto wrong = expect_indentation(magic_line, 0)) return wrong;
  if (auto wrong = check_magic(magic_line)) return wrong;

  LineRead opening = lines_.next_line();
  if (auto* failure = std::get_if<SyntaxDiagnostic>(&opening)) return std::move(*failure);
  if (std::holds_alternative<EndOfInput>(opening)) {
    return SyntaxDiagnostic{"missing document block", TextSpan::at(lines_.end_position()),
                            DiagnosticKind::missing_document};
  }
  const LineContext& line = std::get<LineContext>(opening);
  if (auto wrong = expect_indentation(line, 0)) return wrong;
  auto statement = parse_interchange_statement(line);
  if (!statement.ok()) return std::move(statement).error();
  if (statement.value().name != "document" ||
      !std::holds_alternative<BlockForm>(statement.value().form)) {
    return at_statement(line, DiagnosticKind::missing_document,
                        "expected `document {` after the magic line");
  }
  auto header = decode_document_block(lines_);
  if (!header.ok()) return std::move(header).error();
  header_ = std::move(header).value();
  return std::nullopt;
}

UnitRead InterchangeFileReader::next_unit() {
  if (finished_) return EndOfUnits{};
  UnitRead read = read_unit();
  // After a diagnostic the file position is somewhere inside a unit: nothing after it can be
  // trusted, so the reader reads nothing further.
  if (!std::holds_alternative<IdentifiedUnit>(read)) finished_ = true;
  return read;
}

UnitRead InterchangeFileReader::read_unit() {
  LineRead read = lines_.next_line();
  if (auto* failure = std::get_if<SyntaxDiagnostic>(&read)) return std::move(*failure);
  if (std::holds_alternative<EndOfInput>(read)) return EndOfUnits{};
  const LineContext& line = std::get<LineContext>(read);
  if (auto wrong = expect_indentation(line, 0)) return std::move(*wrong);
  if (line.content() == "}") return not_a_unit(statement_column(line));
  auto parsed = parse_interchange_statement(line);
  if (!parsed.ok()) return std::move(parsed).error();
  Statement statement = std::move(parsed).value();
  const TextSpan span = statement.span;
  if (statement.name != "unit") return not_a_unit(span);
  auto label = expect_named_block(std::move(statement));
  if (!label.ok()) return std::move(label).error();
  std::string unit_id = std::move(label).value();
  // The id's place in the registry, far from the cache in a large file, is requested before
  // the body is decoded and used after it. A registry failure or a repeated id still comes
  // before any diagnostic of the body, as if the id had been registered first.
  const auto prepared = unit_ids_.prepare_unit_id(unit_id);
  auto record = decode_unit_block(lines_);
  auto registered = unit_ids_.register_unit_id(unit_id, 0, prepared);
  if (!registered.ok()) {
    return SyntaxDiagnostic{registered.error().text(), span, DiagnosticKind::io};
  }
  if (registered.value().already_present) {
    return SyntaxDiagnostic{"duplicate unit id " + unit_id, span, DiagnosticKind::duplicate};
  }
  if (!record.ok()) return std::move(record).error();
  ++units_read_;
  return IdentifiedUnit{std::move(unit_id), std::move(record).value()};
}

}  // namespace pavix::interchange
