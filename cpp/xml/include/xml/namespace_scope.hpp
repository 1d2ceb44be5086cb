// Namespace declarations in scope, kept on the element stack: an element's declarations
// apply until its end tag, so a prefix is never taken from an element that has closed.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "xml/tokenizer.hpp"

namespace pavix::xml {

class NamespaceScope {
 public:
  // Enters an element: its "xmlns" and "xmlns:*" attributes come into scope, with their
  // values unescaped and checked. Throws ValueError for a bad value or when more than
  // kMaxNamespaceDeclarations would be in scope.
  void enter(const std::vector<Attribute>& attributes);
  // Leaves the innermost entered element; its declarations go out of scope.
  void leave();
  std::size_t depth() const { return marks_.size(); }
  // Changes whenever the declarations in scope do, so that what is derived from in_scope()
  // can be kept while it stays the same.
  std::uint64_t generation() const { return generation_; }

  // The declarations in scope as (name, value) in the order first met; an inner declaration
  // of a name already in scope takes its place with the inner value.
  std::vector<std::pair<std::string, std::string>> in_scope() const;

 private:
  std::vector<std::pair<std::string, std::string>> declarations_;
  std::vector<std::size_t> marks_;
  std::uint64_t generation_ = 0;
};

}  // namespace pavix::xml
