// The segments of an XLIFF 1.2 target: `<mrk mtype="seg">` elements, which CAT tools (SDLXLIFF,
// converters that segment by sentence) write around each sentence of a target and pair with
// the segments of `seg-source` and their own records. A new text that names no segment would
// leave the file without them: the one segment of a single-segment target is kept around the
// new text, where it stood; a target of several segments cannot be split for a text that
// names none of them, and is refused. A target with no segment (empty, or none yet) of a unit
// whose `seg-source` has them takes the seg-source's: its one segment, or a refusal. The codes the
// unit's source segment has beside its marker, outside it (`<x id="6"/><mrk mtype="seg"
// mid="2">...</mrk><x id="7"/>`), stay outside: only the segment's own codes and the text go
// inside.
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
  // True when the target holds no segment and these are the seg-source's.
  bool from_seg_source = false;
  // With one segment: its marker without content, and the elements between the target and it
  // (outermost first) by local name and "id", which the new text keeps around the segment
  // when it opens them first and closes them last (SDLXLIFF writes `<g><mrk>...</mrk></g>`).
  std::unique_ptr<Node> marker;
  std::vector<std::pair<std::string, std::string>> wrappers;
  // The codes beside the segment's marker, before and after it, by name and attributes: those
  // of the `seg-source` segment of the same "mid", else those of the target.
  std::vector<std::string> before;
  std::vector<std::string> after;
};

// The segments of `target`, read before its content is replaced, or those of `seg_source` (the
// unit's `seg-source`, or null) when the target has none.
TargetSegments segments_of(const Node& target, const Node* seg_source);

// The segment markers in the content of `element`, at any depth.
std::size_t segment_count(const Node& element);

// Puts the content of `target` (new, without segments) inside a copy of the one segment
// marker of `segments`, below those of its wrappers that the new content still opens. Codes
// that stand outside the source's segment stay outside it, before or after the marker, when
// the new content has them before or after all of its other codes; the text always goes in.
void keep_segment(Node& target, const TargetSegments& segments);

}  // namespace pavix::regen::xml
