// The shared bracket pass must give every start exactly the answer of a scan of its own.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "placeholder/bracket_oracle.hpp"
#include "placeholder/text_routines.hpp"

namespace pavix::placeholder {
namespace {

template <class Scan>
std::string answer(Scan&& scan) {
  try {
    const std::optional<std::size_t> closed = scan();
    return closed ? std::to_string(*closed) : "none";
  } catch (const PlaceholderError& error) {
    return error.what();
  }
}

// Compares both ways of scanning from the opening brackets of `text`, in text order; with a
// random source, from some of them only (the scan asks only where no placeholder covers).
void expect_same_answers(const std::string& text, const PlaceholderOptions& options,
                         std::mt19937* skip = nullptr) {
  BracketOracle oracle(text, '{', '}', options);
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '{' || (skip && (*skip)() % 3 == 0)) continue;
    ASSERT_TRUE(oracle.accepts(at));
    ASSERT_EQ(answer([&] { return oracle.result(at, oracle.scan(at)); }),
              answer([&] { return scan_brackets(text, at, at, '{', '}', options); }))
        << "text \"" << text << "\" from " << at << ", limit " << options.max_placeholder_bytes
        << ", nesting " << options.max_nesting;
  }
}

TEST(BracketOracle, AgreesWithSingleScans) {
  for (const char* text : {"{a}", "{{}}", "{\\{\\{}", "{'}'}", "{\"'\"}'}", "{\\'}'", "}{}}{",
                           "\\{a}", "{'{'{'{'}", "{\"{\"}\"}\"", "x{{{{{{"}) {
    PlaceholderOptions options;
    options.max_nesting = 2;
    options.max_placeholder_bytes = 6;
    expect_same_answers(text, options);
  }
}

TEST(BracketOracle, AgreesWithSingleScansOnRandomTexts) {
  std::mt19937 random(20241212);
  const std::string alphabet = "{{}}\\'\"a";
  for (int round = 0; round < 20000; ++round) {
    std::string text(random() % 40, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    PlaceholderOptions options;
    options.max_nesting = round % 5 == 0 ? 1000 : 1 + random() % 4;
    options.max_placeholder_bytes = round % 7 == 0 ? 1000 : 1 + random() % 30;
    expect_same_answers(text, options, round % 2 ? &random : nullptr);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace pavix::placeholder
