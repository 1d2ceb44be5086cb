// The segments of an XLIFF 1.2 target: `<mrk mtype="seg">` elements, which CAT tools (SDLXLIFF,
// converters that segment by sentence) write around each sentence of a target and pair with
// the segments of `seg-source` and their own records. A new text that names no segment would
// leave the file without them: the one segment of a single-segment target is kept around the
// new text, where it stood; a target of several segments cannot be split for a text that
// names none of them, and is refused.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "regen/xml_record_tree.hpp"

namespace pavix::regen::xml {

struct TargetSegments {
  std::size_t count = 0;
  // With one segment: its marker without content, and the elements between the target and it
  // (outermost first) by local name and "id", which the new text keeps around the segment
  // when it opens them first and closes them last (SDLXLIFF writes `<g><mrk>...</mrk></g>`).
  std::unique_ptr<Node> marker;
  std::vector<std::pair<std::string, std::string>> wrappers;
};

// The segments of `target`, read before its content is replaced.
TargetSegments segments_of(const Node& target);

// The segment markers in the content of `element`, at any depth.
std::size_t segment_count(const Node& element);

// Puts the content of `target` (new, without segments) inside a copy of the one segment
// marker of `segments`, below those of its wrappers that the new content still opens.
void keep_segment(Node& target, const TargetSegments& segments);

}  // namespace pavix::regen::xml
