// The syntax-neutral model of one segment's inline content as plain C++ values: text runs
// and references to inline codes, each code with its kind, meaning and native form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pavix/common/errors.hpp"

namespace pavix::types {

// In the declaration order of the public enumerations; the value texts are theirs.
enum class TagSyntax : uint8_t { Native, Html, Xliff12, Xliff20, Xliff21, Tmx14, Idml, Docx, Pptx };
enum class CodeKind : uint8_t {
  Open,
  Close,
  Standalone,
  IsolatedOpen,
  IsolatedClose,
  AnnotationOpen,
  AnnotationClose
};
enum class Semantic : uint8_t {
  Generic,
  Emphasis,
  Strong,
  Link,
  LineBreak,
  Image,
  Variable,
  Annotation
};
enum class UnsupportedPolicy : uint8_t { Error, Placeholder, Drop };

inline constexpr std::string_view kSyntaxValues[] = {
    "native", "html", "xliff-1.2", "xliff-2.0", "xliff-2.1", "tmx-1.4", "idml", "docx", "pptx"};
inline constexpr std::string_view kKindValues[] = {
    "open",           "close",           "standalone",      "isolated-open",
    "isolated-close", "annotation-open", "annotation-close"};
inline constexpr std::string_view kSemanticValues[] = {
    "generic", "emphasis", "strong", "link", "line-break", "image", "variable", "annotation"};
inline constexpr std::string_view kPolicyValues[] = {"error", "placeholder", "drop"};

inline std::string_view value_text(TagSyntax syntax) {
  return kSyntaxValues[static_cast<size_t>(syntax)];
}

struct Attribute {
  std::optional<std::string> ns;
  std::string name;
  std::string value;
};

struct NativeCode {
  TagSyntax syntax = TagSyntax::Native;
  std::string name;
  std::optional<std::string> ns;
  std::vector<Attribute> attributes;
  std::optional<std::string> payload;
  std::optional<std::string> equivalent_text;
};

struct InlineCode {
  std::string id;
  CodeKind kind = CodeKind::Standalone;
  Semantic semantic = Semantic::Generic;
  std::optional<std::string> pair_id;
  NativeCode native;
};

struct Part {
  bool is_code = false;
  std::string value;  // the text run, or the reference of a code
};

struct Segment {
  std::vector<Part> parts;
  std::vector<std::pair<std::string, InlineCode>> codes;  // by reference, in map order
};

// The codes of a segment by reference; views into the segment, which must outlive it.
class CodeIndex {
 public:
  explicit CodeIndex(const Segment& segment);
  const InlineCode* find(std::string_view ref) const;

 private:
  std::unordered_map<std::string_view, const InlineCode*> by_ref_;
};

// Concatenation of the text runs and the equivalent texts of the codes found.
std::string plain_text(const Segment& segment);

// Throws the TagIntegrityError of the public module for the first broken rule.
void validate(const Segment& segment);

}  // namespace pavix::types
