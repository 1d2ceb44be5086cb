// The reader's own tree of a page: the elements, texts and other nodes inside the open
// blocks, and nothing else. A page is read as a stream and every finished element outside a
// block is forgotten at once, so the tree never holds more than the blocks being read (and
// the image or head meta element that has just started); everything in it lives in one arena
// that grows and shrinks as a stack: a node and all that was added below it were allocated
// after it, so dropping an element rewinds the arena to the mark taken at its start. No node,
// text or attribute costs an allocation of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace pavix::html {

// A place in the arena to rewind to.
struct ArenaMark {
  std::size_t block = 0;
  std::size_t used = 0;
};

class PageArena {
 public:
  PageArena() = default;
  PageArena(const PageArena&) = delete;
  PageArena& operator=(const PageArena&) = delete;

  // `size` bytes aligned for any node; valid until the arena is rewound below them.
  void* allocate(std::size_t size);
  template <typename T>
  T* make() {
    return new (allocate(sizeof(T))) T();
  }
  // A copy of `text` (its bytes only, no terminator).
  std::string_view copy(std::string_view text);
  // Grows the text at `text` by `more` in place when it is the last thing allocated and its
  // block has room; false otherwise.
  bool extend(std::string_view text, std::string_view more);

  ArenaMark mark() const { return {current_, used_}; }
  // Forgets everything allocated since `mark`; the blocks stay for what comes next.
  void rewind(ArenaMark mark);

 private:
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
  };
  std::vector<Block> blocks_;
  std::size_t current_ = 0;  // the block being filled
  std::size_t used_ = 0;     // bytes of it taken
};

struct PageAttribute {
  std::string_view name, value;
};

struct PageNode {
  // other: comments, instructions; gap: where an element that is not inline stood inside a
  // block (a nested block, a list, a division), released with its text.
  enum class Kind : std::uint8_t { element, text, other, gap };
  Kind kind = Kind::element;
  // A finished child that is not inline was taken out of this element (its text with it).
  bool lost_children = false;
  std::string_view name;  // elements and gaps: the tag name, lower-cased
  // Text nodes; comments and instructions: their markup as written back; gaps: the white
  // space after them, while nothing else has come.
  std::string_view text;
  const PageAttribute* attributes = nullptr;
  std::size_t attribute_count = 0;
  // Images: the count of element starts up to and including this one.
  std::int64_t element_ordinal = 0;
  PageNode* parent = nullptr;
  PageNode* first = nullptr;
  PageNode* last = nullptr;
  PageNode* prev = nullptr;
  PageNode* next = nullptr;

  bool is_element() const { return kind == Kind::element; }
  bool is_text() const { return kind == Kind::text; }
  bool is_gap() const { return kind == Kind::gap; }
  void append(PageNode* child);
  // Takes this node (and all below it) out of its parent.
  void detach();
};

}  // namespace pavix::html
