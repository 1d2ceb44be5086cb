// The elements around records, written as they are read in the form of lxml's incremental
// writer: each start tag declares what its element adds to the bindings in force (sorted,
// one prefix per namespace), names take the prefix bound to their namespace, and an element
// always gets an end tag, also when it is empty.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "regen/xml_record_tree.hpp"

namespace pavix::regen::xml {

class CopiedElements {
 public:
  // Writes the start tag of `element` to `out` and opens it; its declarations join `scope`.
  void open(Node element, NamespaceScope& scope, std::string& out);
  // Writes the end tag of the innermost open element to `out` and closes it; its
  // declarations leave `scope`. Returns the element.
  Node close(NamespaceScope& scope, std::string& out);
  bool empty() const { return frames_.empty(); }

  // A namespace and the prefix the writer gives it.
  struct FlatBinding {
    std::string href;
    std::optional<std::string> prefix;  // none for the default namespace
  };

 private:
  struct Frame {
    Node element;
    std::string end_tag;
    // Namespace to prefix, the element's own first, then those it inherits.
    std::vector<FlatBinding> flat;
    std::size_t scope_bindings = 0;
  };

  std::vector<Frame> frames_;
};

}  // namespace pavix::regen::xml
