#include "html/page_tree.hpp"

#include <algorithm>
#include <cstring>

namespace pavix::html {
namespace {

// Most blocks of a page's nodes fit many times over; a text longer than this gets a block of
// its own size.
constexpr std::size_t kArenaBlockBytes = 64 * 1024;
constexpr std::size_t kNodeAlignment = alignof(std::max_align_t);

}  // namespace

void* PageArena::allocate(std::size_t size) {
  std::size_t at = (used_ + kNodeAlignment - 1) & ~(kNodeAlignment - 1);
  if (blocks_.empty() || at + size > blocks_[current_].size) {
    // The next block when it is large enough, else a new one in its place: nothing after
    // the current block is in use.
    const std::size_t next = blocks_.empty() ? 0 : current_ + 1;
    if (next >= blocks_.size() || blocks_[next].size < size) {
      const std::size_t bytes = std::max(size, kArenaBlockBytes);
      Block block{std::make_unique<char[]>(bytes), bytes};
      if (next < blocks_.size()) {
        blocks_[next] = std::move(block);
      } else {
        blocks_.push_back(std::move(block));
      }
    }
    current_ = next;
    at = 0;
  }
  used_ = at + size;
  return blocks_[current_].bytes.get() + at;
}

std::string_view PageArena::copy(std::string_view text) {
  if (text.empty()) return {};
  char* to = static_cast<char*>(allocate(text.size()));
  std::memcpy(to, text.data(), text.size());
  return {to, text.size()};
}

bool PageArena::extend(std::string_view text, std::string_view more) {
  if (blocks_.empty()) return false;
  const Block& block = blocks_[current_];
  if (text.data() + text.size() != block.bytes.get() + used_) return false;
  if (used_ + more.size() > block.size) return false;
  std::memcpy(block.bytes.get() + used_, more.data(), more.size());
  used_ += more.size();
  return true;
}

void PageArena::rewind(ArenaMark mark) {
  current_ = mark.block;
  used_ = mark.used;
}

void PageNode::append(PageNode* child) {
  child->parent = this;
  child->prev = last;
  child->next = nullptr;
  if (last) {
    last->next = child;
  } else {
    first = child;
  }
  last = child;
}

void PageNode::detach() {
  if (!parent) return;
  (prev ? prev->next : parent->first) = next;
  (next ? next->prev : parent->last) = prev;
  parent = prev = next = nullptr;
}

}  // namespace pavix::html
