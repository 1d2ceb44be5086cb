/*
 * Picks the package parts to read and their order, and derives slide numbers, areas and container
 * names from part names by prefix and file stem. A DOCX list comes mainly from fixed names. A PPTX
 * list starts from the slides named by the presentation and follows relationship parts outward:
 * slides lead to layouts and layouts to masters, while notes lead to notes masters. Each later
 * step takes the earlier step's list, so that order has to stay. When hidden slides are included,
 * several groups come from a scan of the package names instead. No state is kept between calls.
 */
#include "office/part_selection.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "office/office_errors.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/text/unicode_white_space.hpp"

namespace pavix::office {
namespace {

// A text shorter than the prefix is no special case: substr stops at the end of the text, so the
// comparison just fails.
bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Gives an empty view for a part at the package root, and callers then add no slash. The view
// points into the argument and lives no longer than it does.
std::string_view directory_of(std::string_view part) {
  const std::size_t slash = part.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : part.substr(0, slash);
}

// Keeps the first position of a part and drops later repeats. A part listed twice would be
// extracted twice, and OfficeUnitReader rejects the repeated unit ids.
void extend_distinct(std::vector<std::string>& parts, const std::vector<std::string>& more) {
  for (const std::string& candidate : more)
    if (std::find(parts.begin(), parts.end(), candidate) == parts.end()) parts.push_back(candidate);
}

// Sorts by number first and by full name on a tie, so slide2.xml comes before slide10.xml and
// slide02.xml before slide2.xml. A name without digits gets 0 and goes to the front.
std::pair<std::uint64_t, std::string> numeric_key(const std::string& part) {
  std::uint64_t number = 0;
  for (const char digit : slide_number(part))
    number = number * 10 + static_cast<std::uint64_t>(digit - '0');
  return {number, part};
}

// Without the numeric flag the order is plain byte order, which puts slideLayout1.xml,
// slideLayout10.xml and slideLayout2.xml in that sequence. The sort also makes the result
// independent of the order in which the package lists its names.
std::vector<std::string> matching_parts(const OfficePackage& package, std::string_view prefix,
                                        bool numeric = false) {
  std::vector<std::string> out;
  for (const std::string& name : package.names())
    if (starts_with(name, prefix) && ends_with(name, ".xml") &&
        name.find("/_rels/") == std::string::npos)
      out.push_back(name);
  if (numeric) {
    std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
      return numeric_key(a) < numeric_key(b);
    });
  } else {
    std::sort(out.begin(), out.end());
  }
  return out;
}

struct Relationship {
  std::string id, type, target, mode;
};

// A missing attribute becomes an empty string instead of an error, so callers must test id and
// target before using them. The strings are owned by the result and outlive the tree, which is
// freed on return.
std::vector<Relationship> relationships_of(const OfficePackage& package, const std::string& part,
                                           const OfficeOptions& options) {
  std::vector<Relationship> out;
  const XmlTree tree = package.read_xml(part, options);
  walk_nodes(tree.root(), [&](xmlNode* node, std::int64_t) {
    if (!is_named(node, kPackageRelationshipsNs, "Relationship")) return;
    out.push_back({attribute(node, "Id").value_or(""), attribute(node, "Type").value_or(""),
                   attribute(node, "Target").value_or(""),
                   attribute(node, "TargetMode").value_or("")});
  });
  return out;
}

// Follows one relationship kind from each source and returns the parts found, ordered by source
// and then by relationship, without repeats. The kind is matched by the end of the type only, so
// whatever precedes "/slideLayout" in it does not matter. A source without a relationship part
// adds nothing.
std::vector<std::string> related_parts(const OfficePackage& package,
                                       const std::vector<std::string>& sources,
                                       std::string_view suffix, const OfficeOptions& options) {
  std::vector<std::string> out;
  for (const std::string& source : sources) {
    const std::string rels = relationship_part(source);
    if (!package.has(rels)) continue;
    for (const Relationship& relationship : relationships_of(package, rels, options)) {
      // External targets are left out before resolving, because they are not part names and
      // resolving one could raise the escape error.
      if (relationship.target.empty() || relationship.mode == "External" ||
          !ends_with(relationship.type, suffix))
        continue;
      std::string resolved = resolve_relationship_target(source, relationship.target);
      // A target that names no part in the package is dropped silently, so a dangling relationship
      // does not stop the selection.
      if (package.has(resolved) && std::find(out.begin(), out.end(), resolved) == out.end())
        out.push_back(std::move(resolved));
    }
  }
  return out;
}

// Returns the slides in the order of the sldId elements, not by file number: if the first points
// to slide5.xml and the second to slide1.xml, slide5.xml comes first. The result is empty when the
// presentation or its relationship part is absent, and pptx_parts then falls back to a name scan.
std::vector<std::string> presentation_slides(const OfficePackage& package,
                                             const OfficeOptions& options) {
  std::vector<std::string> out;
  if (!package.has("ppt/presentation.xml") || !package.has("ppt/_rels/presentation.xml.rels"))
    return out;
  // Id to target, a repeated id taking the later target.
  std::vector<std::pair<std::string, std::string>> targets;
  for (const Relationship& relationship :
       relationships_of(package, "ppt/_rels/presentation.xml.rels", options)) {
    if (relationship.id.empty() || relationship.target.empty() || relationship.mode == "External")
      continue;
    auto known = std::find_if(targets.begin(), targets.end(),
                              [&](const auto& entry) { return entry.first == relationship.id; });
    if (known != targets.end()) {
      known->second = relationship.target;
    } else {
      targets.emplace_back(relationship.id, relationship.target);
    }
  }
  const XmlTree presentation = package.read_xml("ppt/presentation.xml", options);
  walk_nodes(presentation.root(), [&](xmlNode* node, std::int64_t) {
    if (!is_named(node, kPresentationNs, "sldId")) return;
    // The id is looked up in the relationships namespace because sldId also has a plain id
    // attribute, which is not a relationship id.
    const auto id = attribute_ns(node, "id", kOfficeRelationshipsNs);
    if (!id) return;
    auto known = std::find_if(targets.begin(), targets.end(),
                              [&](const auto& entry) { return entry.first == *id; });
    if (known == targets.end()) return;
    std::string resolved = resolve_relationship_target("ppt/presentation.xml", known->second);
    if (package.has(resolved) && std::find(out.begin(), out.end(), resolved) == out.end())
      out.push_back(std::move(resolved));
  });
  return out;
}

}  // namespace

// The relationship part sits in a _rels directory beside its source and keeps the full file name:
// ppt/slides/slide1.xml gives ppt/slides/_rels/slide1.xml.rels, and a root part x.xml gives
// _rels/x.xml.rels.
std::string relationship_part(std::string_view source_part) {
  const std::string_view directory = directory_of(source_part);
  const std::size_t slash = source_part.rfind('/');
  const std::string_view file =
      slash == std::string_view::npos ? source_part : source_part.substr(slash + 1);
  std::string out;
  if (!directory.empty()) {
    out += directory;
    out += '/';
  }
  out += "_rels/";
  out += file;
  out += ".rels";
  return out;
}

std::string resolve_relationship_target(std::string_view source_part, std::string_view target) {
  // A leading slash means the target counts from the package root, so the source directory is
  // ignored. The slashes are removed because part names are compared without one.
  if (starts_with(target, "/")) {
    const std::size_t first = target.find_first_not_of('/');
    return first == std::string_view::npos ? std::string() : std::string(target.substr(first));
  }
  const std::string_view directory = directory_of(source_part);
  std::string joined(directory);
  if (!joined.empty()) joined += '/';
  joined += target;
  // From ppt/slides/slide1.xml, the target ../slideLayouts/slideLayout2.xml becomes
  // ppt/slideLayouts/slideLayout2.xml. The escape test has to follow normalization, since only
  // then does a remaining leading ".." show that the path climbs above the root.
  std::string resolved = normalize_posix_path(joined);
  if (resolved == ".." || starts_with(resolved, "../"))
    throw_error(ErrorCode::office_relationship_escapes, target);
  return resolved;
}

std::vector<std::string> docx_parts(const OfficePackage& package, const OfficeOptions& options) {
  // The main document is listed without a presence test; OfficeUnitReader skips a listed part that
  // the package lacks.
  std::vector<std::string> parts{"word/document.xml"};
  if (options.include_headers_footers) {
    std::vector<std::string> headers_footers;
    for (const std::string& name : package.names())
      if ((starts_with(name, "word/header") || starts_with(name, "word/footer")) &&
          ends_with(name, ".xml"))
        headers_footers.push_back(name);
    // Byte order puts all footers before the headers, and header10.xml before header2.xml.
    std::sort(headers_footers.begin(), headers_footers.end());
    extend_distinct(parts, headers_footers);
  }
  if (options.include_comments && package.has("word/comments.xml"))
    parts.emplace_back("word/comments.xml");
  if (package.has("word/footnotes.xml")) parts.emplace_back("word/footnotes.xml");
  if (package.has("word/endnotes.xml")) parts.emplace_back("word/endnotes.xml");
  return parts;
}

std::vector<std::string> pptx_parts(const OfficePackage& package, const OfficeOptions& options) {
  const bool hidden = options.include_hidden_slides;
  std::vector<std::string> slides = presentation_slides(package, options);
  // The fallback runs before the hidden filter, so slides found by name are tested for visibility
  // too.
  if (slides.empty()) slides = matching_parts(package, "ppt/slides/slide", true);
  if (!hidden) {
    std::vector<std::string> visible;
    for (const std::string& slide : slides) {
      const XmlTree tree = package.read_xml(slide, options);
      if (!is_hidden_slide(tree.root(), slide)) visible.push_back(slide);
    }
    slides = std::move(visible);
  }
  // When hidden slides are excluded, notes are reached only through the visible slides, which
  // keeps the notes of a hidden slide out. The charts, diagrams and comments below follow the same
  // rule.
  const std::vector<std::string> notes =
      hidden ? matching_parts(package, "ppt/notesSlides/notesSlide", true)
             : related_parts(package, slides, "/notesSlide", options);
  std::vector<std::string> layouts = related_parts(package, slides, "/slideLayout", options);
  // The name scan is limited to the hidden case. Otherwise a deck with only hidden slides, whose
  // visible list is empty, would still bring in every layout.
  if (layouts.empty() && hidden) layouts = matching_parts(package, "ppt/slideLayouts/slideLayout");
  std::vector<std::string> masters = related_parts(package, layouts, "/slideMaster", options);
  if (masters.empty() && hidden) masters = matching_parts(package, "ppt/slideMasters/slideMaster");
  std::vector<std::string> notes_masters = related_parts(package, notes, "/notesMaster", options);
  if (notes_masters.empty() && hidden)
    notes_masters = matching_parts(package, "ppt/notesMasters/notesMaster");

  const bool alt = options.include_alt_text;
  const bool master_content = options.include_master_layout_content;
  std::vector<std::string> parts;
  // Alt text can sit in a part whose own text is switched off, so that option alone selects these
  // groups. extract_pptx_part tests the area again and then takes only the alt text from such a
  // part.
  if (options.include_slides || alt) extend_distinct(parts, slides);
  if ((options.include_speaker_notes && options.include_notes) || alt)
    extend_distinct(parts, notes);
  if ((options.include_slide_layouts && master_content) || alt) extend_distinct(parts, layouts);
  if ((options.include_slide_masters && master_content) || alt) extend_distinct(parts, masters);
  if (options.include_notes_masters || alt) extend_distinct(parts, notes_masters);
  if (options.include_handout_masters || alt)
    extend_distinct(parts, matching_parts(package, "ppt/handoutMasters/handoutMaster"));
  if (options.include_comments)
    extend_distinct(parts, hidden ? matching_parts(package, "ppt/comments/comment")
                                  : related_parts(package, slides, "/comments", options));
  if (options.include_charts)
    extend_distinct(parts, hidden ? matching_parts(package, "ppt/charts/chart", true)
                                  : related_parts(package, slides, "/chart", options));
  if (options.include_diagrams)
    extend_distinct(parts, hidden ? matching_parts(package, "ppt/diagrams/data", true)
                                  : related_parts(package, slides, "/diagramData", options));
  if (options.include_document_metadata) {
    extend_distinct(parts, matching_parts(package, "docProps/core"));
    extend_distinct(parts, matching_parts(package, "docProps/custom"));
  }
  return parts;
}

std::string_view file_stem(std::string_view part) {
  const std::size_t slash = part.rfind('/');
  std::string_view last = slash == std::string_view::npos ? part : part.substr(slash + 1);
  const std::size_t dot = last.rfind('.');
  // A dot in first place does not start an extension, so a name such as .rels stays whole instead
  // of becoming empty.
  if (dot != std::string_view::npos && dot != 0) last = last.substr(0, dot);
  return last;
}

// The result is text, so leading zeros stay, and separate digit runs are joined: slide007 gives
// "007" and slide1a2 gives "12". It is empty when the stem has no digits.
std::string slide_number(std::string_view part) {
  std::string digits;
  for (const char c : file_stem(part))
    if (c >= '0' && c <= '9') digits += c;
  return digits;
}

bool is_pptx_comment_part(std::string_view part) {
  return starts_with(part, "ppt/comments/comment");
}

bool is_pptx_metadata_part(std::string_view part) {
  return starts_with(part, "docProps/core") || starts_with(part, "docProps/custom");
}

// The returned views are string literals and stay valid after the part name is gone.
std::string_view pptx_area(std::string_view part) {
  if (starts_with(part, "ppt/slides/slide")) return "slides";
  if (starts_with(part, "ppt/notesSlides/notesSlide")) return "speaker_notes";
  if (starts_with(part, "ppt/slideMasters/slideMaster")) return "slide_masters";
  if (starts_with(part, "ppt/slideLayouts/slideLayout")) return "slide_layouts";
  if (starts_with(part, "ppt/notesMasters/notesMaster")) return "notes_masters";
  if (starts_with(part, "ppt/handoutMasters/handoutMaster")) return "handout_masters";
  if (is_pptx_comment_part(part)) return "comments";
  if (starts_with(part, "ppt/charts/chart")) return "charts";
  if (starts_with(part, "ppt/diagrams/data")) return "diagrams";
  if (is_pptx_metadata_part(part)) return "document_metadata";
  return "";
}

// The switches for notes, layouts and masters are paired as in pptx_parts and must change together
// with it, or a part would be listed and then yield no text. A part outside every area is
// disabled.
bool pptx_area_enabled(std::string_view part, const OfficeOptions& options) {
  const std::string_view area = pptx_area(part);
  if (area == "slides") return options.include_slides;
  if (area == "speaker_notes") return options.include_speaker_notes && options.include_notes;
  if (area == "slide_masters")
    return options.include_slide_masters && options.include_master_layout_content;
  if (area == "slide_layouts")
    return options.include_slide_layouts && options.include_master_layout_content;
  if (area == "notes_masters") return options.include_notes_masters;
  if (area == "handout_masters") return options.include_handout_masters;
  if (area == "comments") return options.include_comments;
  if (area == "charts") return options.include_charts;
  if (area == "diagrams") return options.include_diagrams;
  if (area == "document_metadata") return options.include_document_metadata;
  return false;
}

// A slide is visible unless its root has a show attribute with one of the four false words. Case
// and surrounding white space do not count, so " FALSE " hides the slide, while an empty or
// unknown value leaves it visible.
bool is_hidden_slide(const xmlNode* root, std::string_view part) {
  if (!starts_with(part, "ppt/slides/slide")) return false;
  const auto show = attribute(root, "show");
  if (!show) return false;
  std::string value(text::trim_unicode_white_space(*show));
  for (char& c : value)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return value == "0" || value == "false" || value == "no" || value == "off";
}

// The container becomes part of every unit id, so changing a result here breaks the match with
// translations stored under the old ids. word/header2.xml gives header/2, word/header.xml gives
// header/default, and word/footnotes.xml gives footnotes.
std::string docx_container(std::string_view part) {
  if (part == "word/document.xml") return "body";
  const std::string_view stem = file_stem(part);
  for (const std::string_view kind : {std::string_view("header"), std::string_view("footer")}) {
    if (!starts_with(part, std::string("word/") + std::string(kind))) continue;
    std::string_view rest = starts_with(stem, kind) ? stem.substr(kind.size()) : stem;
    return std::string(kind) + "/" + (rest.empty() ? std::string("default") : std::string(rest));
  }
  if (part == "word/comments.xml") return "comment";
  return std::string(stem);
}

// Slides and notes are named by number and the rest by stem: slide3.xml gives slide/3,
// notesSlide3.xml gives slide/3:notes, and slideLayout2.xml gives layout/slideLayout2. The number
// in a notes container is that of the notes file, not of the slide it is attached to.
std::string pptx_container(std::string_view part) {
  const std::string stem(file_stem(part));
  if (starts_with(part, "ppt/slides/slide")) return "slide/" + slide_number(part);
  if (starts_with(part, "ppt/notesSlides/notesSlide"))
    return "slide/" + slide_number(part) + ":notes";
  if (starts_with(part, "ppt/slideLayouts/")) return "layout/" + stem;
  if (starts_with(part, "ppt/slideMasters/")) return "master/" + stem;
  if (starts_with(part, "ppt/notesMasters/")) return "notes-master/" + stem;
  if (starts_with(part, "ppt/handoutMasters/")) return "handout-master/" + stem;
  if (starts_with(part, "ppt/comments/")) return "comment/" + stem;
  if (starts_with(part, "ppt/charts/")) return "chart/" + stem;
  if (starts_with(part, "ppt/diagrams/")) return "diagram/" + stem;
  if (starts_with(part, "docProps/")) return "metadata/" + stem;
  return stem;
}

}  // namespace pavix::office
