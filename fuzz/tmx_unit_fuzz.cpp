// libFuzzer target for the fragment tree and the TMX unit walk over it. Checked beyond "no
// crash": failures are the engine's own errors; every text handed out is valid UTF-8; a
// segment's text runs join to its text; code ids, orders and positions follow the numbering
// every reader shares.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pavix/common/errors.hpp"
#include "pavix/text/utf8.hpp"
#include "pavix/text/utf8_validation.hpp"
#include "tmx/header.hpp"
#include "tmx/segment.hpp"
#include "tmx/unit.hpp"
#include "xml/fragment_tree.hpp"

namespace {

#define require(condition)                                          \
  do {                                                              \
    if (!(condition)) {                                             \
      std::fprintf(stderr, "expectation failed: %s\n", #condition); \
      std::abort();                                                 \
    }                                                               \
  } while (false)

void require_utf8(std::string_view text) {
  require(!pavix::text::find_utf8_fault(text));
}

// `text` is the segment's plain text (a unit keeps it apart from the codes and parts).
void check_segment(std::string_view text, const pavix::inline_codes::SegmentContent& content) {
  require_utf8(text);
  std::string joined;
  std::size_t code = 0;
  for (const auto& part : content.parts) {
    if (part.is_code) {
      require(code < content.codes.size());
      require(part.value == content.codes[code].id);
      ++code;
    } else {
      joined += part.value;
    }
  }
  require(joined == text);
  const std::size_t length = pavix::text::code_point_count(text);
  for (std::size_t i = 0; i < content.codes.size(); ++i) {
    const auto& c = content.codes[i];
    require(c.order == i && c.id == "c" + std::to_string(i));
    require(c.position <= length);
    if (c.original_text) require_utf8(*c.original_text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  using pavix::xml::FragmentTree;
  try {
    const FragmentTree tree = FragmentTree::parse(input);
    for (FragmentTree::NodeIndex node = 0; node < tree.node_count(); ++node) {
      require_utf8(tree.text(node));
      require_utf8(tree.tail(node));
      require_utf8(tree.inner_text(node));
      const auto content = pavix::tmx::parse_segment(tree, node, false);
      check_segment(content.text, content);
    }
    (void)pavix::tmx::read_header(tree, tree.root());
    for (auto mode : {pavix::tmx::ParseMode::kFull, pavix::tmx::ParseMode::kText,
                      pavix::tmx::ParseMode::kTextWithStatus}) {
      pavix::tmx::UnitSettings settings;
      settings.mode = mode;
      settings.source_base = "en";
      settings.requested_target = mode == pavix::tmx::ParseMode::kText;
      settings.target_base = "de";
      pavix::tmx::UnitState state;
      try {
        const auto unit =
            pavix::tmx::read_unit(tree, pavix::tmx::unit_element(tree), settings, state);
        require_utf8(unit.source);
        if (unit.source_tags) check_segment(unit.source, *unit.source_tags);
        for (const auto& target : unit.targets) {
          if (target.tags) check_segment(target.text.value_or(""), *target.tags);
        }
      } catch (const pavix::ValueError&) {
      }
    }
  } catch (const pavix::ValueError&) {
  }
  return 0;
}
