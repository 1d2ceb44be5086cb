// Interchange line lexing throughput: generates a document of about 100 MB in the writer's
// layout (units with texts full of escapes and non-ASCII characters, nested blocks, arrays,
// integers and identifiers), then reads it with the line rules, block bodies and the
// statement parser, and prints MB/s (best of three).
//   interchange_lexing_bench [megabytes, default 100]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>

#include "bench_ids.hpp"
#include "interchange/block.hpp"
#include "interchange/written_form.hpp"

namespace ix = pavix::interchange;

namespace {

// Appends whole units until the text reaches `target_bytes`. The size is tested only before each
// unit, so the last one may run past the target, and a target of 0 yields the document block
// alone.
std::string generate(std::size_t target_bytes) {
  std::string out =
      "@pavix 1\ndocument {\n  source_locale = \"en\"\n  target_locales = [\"fr\", \"de\"]\n}\n";
  std::string id;
  static const char* kTexts[] = {
      "Open the file \"%s\" and press Enter.\nThen wait.",
      "Fichier introuvable : « %1$s » — réessayez plus tard.",
      "Ошибка при сохранении документа {name}",
      "保存しました。\tタブ付き",
      "Plain ASCII text of moderate length that most catalogues are full of, sentence after "
      "sentence.",
      "Emoji \xF0\x9F\x98\x80 and control \x01 characters \\ backslash",
  };
  for (std::uint64_t i = 0; out.size() < target_bytes; ++i) {
    pavix::bench::bench_id(i, id);
    out += "\nunit ";
    ix::append_quoted_string(out, id);
    out += " {\n  source = ";
    ix::append_quoted_string(out, kTexts[i % 6]);
    out += "\n  status = translated\n  targets {\n    target \"fr\" {\n      text = ";
    // Takes the next text of the cycle, so a unit's target differs from its source: unit 5 has
    // text 5 as source and text 0 as target.
    ix::append_quoted_string(out, kTexts[(i + 1) % 6]);
    out += "\n      status = reviewed\n    }\n  }\n  meta {\n    usage_count = ";
    out += std::to_string(i);
    out += "\n    created = \"2026-12-12T08:00:00Z\"\n  }\n  ext \"x-po-flags\" = ";
    ix::append_quoted_string(out, "c-format, fuzzy");
    out += "\n  references = [\"src/main.c:12\", \"src/util.c:88\"]\n}\n";
  }
  return out;
}

// Reads every line, every block body and every statement; returns the statement count.
std::uint64_t read_all(std::string_view input) {
  ix::BufferLineSource source(input);
  std::uint64_t statements = 0;
  // A lambda declared with `auto` cannot name itself in its own body, so it receives itself as
  // `self`. Every level of the recursion advances the same `source`.
  auto body = [&](auto& self, std::uint64_t depth, const std::string& name) -> void {
    for (;;) {
      ix::BlockEntry entry = ix::read_block_entry(source, depth, name);
      if (auto* failure = std::get_if<ix::SyntaxDiagnostic>(&entry)) {
        std::fprintf(stderr, "%s\n", ix::diagnostic_text(*failure).c_str());
        std::exit(1);
      }
      if (std::holds_alternative<ix::ClosingBrace>(entry)) return;
      auto& statement = std::get<ix::Statement>(entry);
      ++statements;
      if (std::holds_alternative<ix::BlockForm>(statement.form) ||
          std::holds_alternative<ix::NamedBlockForm>(statement.form)) {
        // The nested call reads up to its own closing brace, so the next read at this level gets
        // the following sibling. The name passed by reference stays valid because `entry` lives
        // until this iteration ends.
        self(self, depth + 1, statement.name);
      }
    }
  };
  source.next_line();  // the magic line
  for (;;) {
    ix::LineRead read = source.next_line();
    if (std::holds_alternative<ix::EndOfInput>(read)) return statements;
    auto statement = ix::parse_interchange_statement(std::get<ix::LineContext>(read));
    if (!statement.ok()) {
      std::fprintf(stderr, "%s\n", ix::diagnostic_text(statement.error()).c_str());
      std::exit(1);
    }
    ++statements;
    // The form is not tested here as it is for nested statements: a top-level statement has to
    // open a block, as `document` and `unit` do in the generated text.
    body(body, 1, statement.value().name);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // `strtoull` gives 0 for an argument that is not a number, and the runs then read just the
  // document block.
  const std::size_t megabytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100;
  const std::string input = generate(megabytes * 1000000);
  double best = 1e300;
  std::uint64_t statements = 0;
  for (int run = 0; run < 3; ++run) {
    const auto start = std::chrono::steady_clock::now();
    // Only the reading is timed. Each run reads the same input, so keeping the last count is
    // enough.
    statements = read_all(input);
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  // MB means 1,000,000 bytes here: 100,000,000 bytes with a best run of 0.5 s print as 200 MB/s.
  std::printf("interchange lexing: %.1f MB, %llu statements, %.0f MB/s (%.1f M statements/s)\n",
              input.size() / 1e6, static_cast<unsigned long long>(statements),
              input.size() / best / 1e6, statements / best / 1e6);
  return 0;
}
