/*
 * Finds the worksheet to rewrite inside an XLSX package and reads package members under byte
 * limits. A caller first obtains the directory from `preflight_package`, then passes it to
 * `worksheet_entry`, which goes from the workbook's sheet to its relationship id, from there to a
 * target, and from the target to a member name. Both XML parts on that path go through
 * `parse_member`, `read_member` and `BoundedMember`, so size, polling and attribute checks apply
 * before the parser sees a byte. Entries are returned by reference, not copied.
 */
#include "regen/xlsx_package.hpp"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"

namespace pavix::regen::xlsx {
namespace {

// This namespace qualifies the `id` attribute on a workbook's sheet; the package one below
// qualifies the Relationship elements that the id is looked up in.
constexpr std::string_view kOfficeRelNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kPackageRelNs =
    "http://schemas.openxmlformats.org/package/2006/relationships";
// The poll runs once per chunk, so this also sets how many bytes `read_member` may take between
// two polls.
constexpr std::size_t kCopyBufferBytes = 1048576;

// The rules are built on the first call and shared afterwards; initialisation of a local static is
// thread-safe.
const zip::PackageRules& package_rules() {
  static const zip::PackageRules rules = [] {
    zip::PackageRules made = zip::package_rules(
        "XLSX", kPackageBounds,
        {{[](std::string_view name) { return name == "xl/sharedStrings.xml"; },
          kMaxSharedStringsXmlBytes, ErrorCode::xlsx_shared_strings_xml_too_large}});
    made.refuse_directory_data = true;
    return made;
  }();
  return rules;
}

// Node pointers taken from a document dangle once its `Doc` is destroyed, so the `Doc` must
// outlive their use.
struct DocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

// A small part parsed whole: no entity substitution, no DTD loading, no network, the
// library's size and depth limits kept, blank text kept.
Doc parse_member(const zip::Archive& archive, const zip::Entry& entry, std::uint64_t limit,
                 const std::string& label, const Poll& poll) {
  const std::string bytes = read_member(archive, entry, limit, label, poll);
  xmlDoc* doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (doc == nullptr) {
    const xmlError* error = xmlGetLastError();
    // libxml2 ends its messages with a newline, which is trimmed so that the detail can close the
    // error text.
    std::string detail = error != nullptr && error->message != nullptr ? error->message : "";
    while (!detail.empty() && detail.back() == '\n') detail.pop_back();
    throw_error(ErrorCode::xml_part_not_well_formed, label,
                detail.empty() ? std::string() : ": " + detail);
  }
  return Doc(doc);
}

// Compares the namespace URI rather than the prefix, so a part may bind any prefix to it.
bool is(const xmlNode* node, std::string_view ns, std::string_view name) {
  return node->type == XML_ELEMENT_NODE && node->ns != nullptr &&
         reinterpret_cast<const char*>(node->ns->href) == ns &&
         reinterpret_cast<const char*>(node->name) == name;
}

// Visits descendants depth first and adds a parent before its children, which gives document
// order; `sheet_index` counts in that order. `node` itself is not tested. The recursion goes no
// deeper than the parser's own depth limit allows.
void collect(xmlNode* node, std::string_view ns, std::string_view name,
             std::vector<xmlNode*>& found) {
  for (xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    if (is(child, ns, name)) found.push_back(child);
    collect(child, ns, name, found);
  }
}

// The attribute `name` in namespace `ns` (none when `ns` is empty), or nothing.
std::optional<std::string> attribute(const xmlNode* node, std::string_view ns,
                                     std::string_view name) {
  for (const xmlAttr* attr = node->properties; attr != nullptr; attr = attr->next) {
    const bool ns_matches =
        ns.empty() ? attr->ns == nullptr
                   : attr->ns != nullptr && reinterpret_cast<const char*>(attr->ns->href) == ns;
    if (!ns_matches || reinterpret_cast<const char*>(attr->name) != name) continue;
    std::string value;
    // With entities left unsubstituted, a value holding an entity reference is spread over several
    // nodes, so their contents are joined.
    for (const xmlNode* text = attr->children; text != nullptr; text = text->next) {
      if (text->content != nullptr) value += reinterpret_cast<const char*>(text->content);
    }
    return value;
  }
  return std::nullopt;
}

xmlNode* select_sheet(const std::vector<xmlNode*>& sheets, std::string_view sheet_name,
                      long long sheet_index) {
  // A non-empty name decides alone and the index is then ignored. The match is exact, including
  // case, and the first sheet of that name wins.
  if (!sheet_name.empty()) {
    for (xmlNode* sheet : sheets) {
      if (attribute(sheet, "", "name") == sheet_name) return sheet;
    }
    throw_error(ErrorCode::xlsx_sheet_unresolved, sheet_name);
  }
  if (sheet_index < 0 || static_cast<unsigned long long>(sheet_index) >= sheets.size())
    throw_error(ErrorCode::xlsx_sheet_index_unresolved, sheet_index);
  return sheets[static_cast<std::size_t>(sheet_index)];
}

}  // namespace

void validate_member_name(std::string_view name) {
  zip::validate_member_name(name, "XLSX ZIP entry", kMaxMemberNameBytes);
}

zip::PackageDirectory preflight_package(const std::string& path, const zip::Archive& archive) {
  return zip::preflight(path, archive, package_rules());
}

const zip::Entry& required_member(const zip::PackageDirectory& directory, std::string_view name) {
  const zip::Entry* entry = directory.find(name);
  if (entry == nullptr || entry->is_directory()) throw_error(ErrorCode::xlsx_member_missing, name);
  return *entry;
}

BoundedMember::BoundedMember(const zip::Archive& archive, const zip::Entry& entry,
                             std::uint64_t limit, std::string label, ErrorCode short_fault,
                             std::string short_subject, Poll poll)
    : member_(archive.open(entry.index)),
      limit_(limit),
      label_(std::move(label)),
      short_fault_(short_fault),
      short_subject_(std::move(short_subject)),
      poll_(std::move(poll)) {}

std::size_t BoundedMember::read(char* destination, std::size_t capacity) {
  if (poll_) poll_();
  // One byte beyond the budget is asked for, so that a member running past it shows itself.
  const std::uint64_t allowance = limit_ - std::min(limit_, bytes_read_) + 1;
  // With a limit of 10 and 10 bytes read, the allowance is 1: one more byte makes the total 11 and
  // fails below, while a result of 0 means the member ended within its limit. The inner `min`
  // keeps the subtraction from wrapping.
  const std::size_t asked = static_cast<std::size_t>(std::min<std::uint64_t>(capacity, allowance));
  std::size_t got = 0;
  try {
    got = member_->read(destination, asked);
  } catch (const zip::ZipError& error) {
    // One error kind covers both directions, so the count tells them apart: at or below the
    // declared size the member ended early, above it the member ran on. Other kinds pass through
    // unchanged.
    if (error.kind != zip::ErrorKind::kSizeMismatch) throw;
    if (member_->bytes_read() <= member_->entry().size) throw_error(short_fault_, short_subject_);
    throw_error(ErrorCode::decompression_limit_exceeded, label_);
  }
  bytes_read_ += got;
  if (bytes_read_ > limit_) throw_error(ErrorCode::decompression_limit_exceeded, label_);
  // The chunk is scanned before it is handed back, so an element with too many attributes stops
  // the run before a parser receives that chunk.
  if (!attributes_.feed(std::string_view(destination, got)))
    throw_error(ErrorCode::xml_part_too_many_attributes, "XLSX", text::kMaxXmlAttributesPerElement,
                member_->entry().name);
  return got;
}

std::string read_member(const zip::Archive& archive, const zip::Entry& entry, std::uint64_t limit,
                        const std::string& label, const Poll& poll) {
  // Tested on the declared size before the reservation below, so a huge declared size does not
  // turn into a huge allocation.
  if (entry.size > limit) throw_error(ErrorCode::decompression_limit_exceeded, label);
  // The bound is the declared size, not `limit`: a member declared as 100 bytes fails at its 101st
  // even when `limit` is 1000.
  BoundedMember member(archive, entry, entry.size, label, ErrorCode::member_size_mismatch, label,
                       poll);
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(entry.size));
  std::string chunk(kCopyBufferBytes, '\0');
  while (std::size_t got = member.read(chunk.data(), chunk.size())) bytes.append(chunk, 0, got);
  // Catches a member that ends early without the reader reporting it.
  if (member.bytes_read() != entry.size) throw_error(ErrorCode::member_size_mismatch, label);
  return bytes;
}

std::string resolve_worksheet_target(std::string_view target) {
  // An absolute target counts from the package root; only its leading slashes go, and any dot
  // segments stay as written.
  if (!target.empty() && target.front() == '/') {
    while (!target.empty() && target.front() == '/') target.remove_prefix(1);
    return std::string(target);
  }
  const std::string path = "xl/" + std::string(target);
  // These views point into `path`, which has to stay unchanged until they are joined.
  std::vector<std::string_view> kept;
  std::string_view rest = path;
  while (true) {
    const std::size_t slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    if (segment == "..") {
      // A ".." removes the segment before it, or is kept when none is left: "../../a.xml" starts
      // as "xl/../../a.xml" and ends as "../a.xml", so a climb out of the package stays visible to
      // the caller's checks.
      if (!kept.empty() && kept.back() != "..")
        kept.pop_back();
      else
        kept.push_back(segment);
    } else if (!segment.empty() && segment != ".") {
      kept.push_back(segment);
    }
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  // A target of ".." cancels "xl" and leaves no segments; "." stands for that, so the name is
  // never empty.
  if (kept.empty()) return ".";
  std::string joined;
  for (const std::string_view segment : kept) {
    if (!joined.empty()) joined += '/';
    joined += segment;
  }
  return joined;
}

const zip::Entry& worksheet_entry(const zip::Archive& archive,
                                  const zip::PackageDirectory& directory,
                                  std::string_view sheet_name, long long sheet_index,
                                  const Poll& poll) {
  const Doc workbook = parse_member(archive, required_member(directory, "xl/workbook.xml"),
                                    kMaxWorkbookXmlBytes, "XLSX workbook.xml", poll);
  std::vector<xmlNode*> sheets;
  if (xmlNode* root = xmlDocGetRootElement(workbook.get())) {
    // `collect` looks only below the node it is given, so the root is tested separately.
    if (is(root, kSheetNs, "sheet")) sheets.push_back(root);
    collect(root, kSheetNs, "sheet", sheets);
  }
  if (sheets.empty()) throw_error(ErrorCode::xlsx_no_worksheets);
  const xmlNode* sheet = select_sheet(sheets, sheet_name, sheet_index);
  const std::string relationship_id = attribute(sheet, kOfficeRelNs, "id").value_or("");
  if (relationship_id.empty()) throw_error(ErrorCode::xlsx_worksheet_relationship_missing);

  const Doc relationships =
      parse_member(archive, required_member(directory, "xl/_rels/workbook.xml.rels"),
                   kMaxRelationshipsXmlBytes, "XLSX workbook relationships", poll);
  const xmlNode* match = nullptr;
  if (xmlNode* root = xmlDocGetRootElement(relationships.get())) {
    // Only direct children of the root are considered, and the first one with the id wins.
    for (xmlNode* child = root->children; child != nullptr && match == nullptr;
         child = child->next) {
      if (is(child, kPackageRelNs, "Relationship") && attribute(child, "", "Id") == relationship_id)
        match = child;
    }
  }
  if (match == nullptr)
    throw_error(ErrorCode::xlsx_worksheet_relationship_unresolved, relationship_id);
  std::string mode = attribute(match, "", "TargetMode").value_or("");
  // The mode is compared without regard to case, and a missing one counts as not external. The
  // lambda takes `unsigned char` because `std::tolower` is undefined for negative values.
  std::transform(mode.begin(), mode.end(), mode.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (mode == "external") throw_error(ErrorCode::xlsx_external_worksheet_relationship);
  const std::string target = attribute(match, "", "Target").value_or("");
  if (target.empty())
    throw_error(ErrorCode::xlsx_worksheet_relationship_unresolved, relationship_id);

  const std::string name = resolve_worksheet_target(target);
  validate_member_name(name);
  // Normalising can lead out of the workbook's folder: "../docProps/app.xml" becomes
  // "docProps/app.xml", a well-formed name that is refused here.
  if (!name.starts_with("xl/")) throw_error(ErrorCode::xlsx_relationship_escapes_workbook, target);
  const zip::Entry* entry = directory.find(name);
  if (entry == nullptr || entry->is_directory())
    throw_error(ErrorCode::xlsx_relationship_member_missing, name);
  // The declared size is checked before the entry is returned, so an oversized worksheet fails
  // without being opened here.
  if (entry->size > kMaxWorksheetXmlBytes)
    throw_error(ErrorCode::part_decompression_limit_exceeded, "XLSX worksheet", name);
  return *entry;
}

}  // namespace pavix::regen::xlsx
