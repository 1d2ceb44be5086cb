#include "bindings/office/translation_codes.hpp"

#include <optional>
#include <string>

#include "pavix/py/text.hpp"

namespace nb = nanobind;

namespace pavix::office::binding {
namespace {

// What a code is: its role (the part of its kind after the dot: "open", "close" or
// "standalone"), its code text and its pair.
struct CodeWhat {
  std::string key;
  std::string role;
  std::optional<std::string> text;
  std::optional<std::string> pair;
};

std::optional<std::string> optional_text(nb::handle value) {
  if (value.is_none()) return std::nullopt;
  return py::utf8_copy(value);
}

std::vector<CodeWhat> codes_of(nb::handle map) {
  std::vector<CodeWhat> out;
  if (map.is_none()) return out;
  for (nb::handle item : nb::borrow<nb::dict>(map).items()) {
    const nb::handle key = item[0];
    const nb::object entry = item[1];
    const std::string kind = py::utf8_copy(nb::str(entry.attr("type")));
    out.push_back({py::utf8_copy(key), kind.substr(kind.rfind('.') + 1),
                   optional_text(entry.attr("original_text")),
                   optional_text(entry.attr("pair_id"))});
  }
  return out;
}

const CodeWhat* find_key(const std::vector<CodeWhat>& codes, std::string_view key) {
  for (const CodeWhat& code : codes)
    if (code.key == key) return &code;
  return nullptr;
}

// Pairs each code of the translation's own map with the source code it is.
class CodePairing {
 public:
  CodePairing(std::vector<CodeWhat> own, std::vector<CodeWhat> source)
      : own_(std::move(own)), source_(std::move(source)), taken_(source_.size(), false) {}

  // The source code `own_key` stands for; itself when the own map lacks it (the parts name
  // the source's codes then) or no source code is what it is.
  std::string source_key(std::string_view own_key) {
    const CodeWhat* own = find_key(own_, own_key);
    if (own == nullptr) return std::string(own_key);
    const std::optional<std::size_t> found = own->role == "close" ? partner(*own) : same(*own);
    if (!found) return std::string(own_key);
    taken_[*found] = true;
    paired_.emplace_back(own->key, *found);
    return source_[*found].key;
  }

 private:
  // A source code of the same role and text, the one of the same key first, one not taken
  // before another: a code placed twice names one source code twice.
  std::optional<std::size_t> same(const CodeWhat& own) const {
    std::optional<std::size_t> any;
    for (std::size_t index = 0; index < source_.size(); ++index) {
      const CodeWhat& source = source_[index];
      if (source.role != own.role || source.text != own.text) continue;
      if (source.key == own.key && !taken_[index]) return index;
      if (!any || (taken_[*any] && !taken_[index])) any = index;
    }
    return any;
  }

  // A closing code is the source's that closes what its opening code is.
  std::optional<std::size_t> partner(const CodeWhat& own) const {
    if (!own.pair) return same(own);
    for (const CodeWhat& opening : own_) {
      if (opening.role != "open" || opening.pair != own.pair) continue;
      std::optional<std::size_t> source_open;
      for (const auto& [key, index] : paired_)
        if (key == opening.key) source_open = index;
      if (!source_open) source_open = same(opening);
      if (!source_open || !source_[*source_open].pair) break;
      for (std::size_t index = 0; index < source_.size(); ++index)
        if (source_[index].role == "close" && source_[index].pair == source_[*source_open].pair)
          return index;
      break;
    }
    return std::nullopt;
  }

  std::vector<CodeWhat> own_;
  std::vector<CodeWhat> source_;
  std::vector<bool> taken_;
  std::vector<std::pair<std::string, std::size_t>> paired_;  // own key, source index
};

}  // namespace

std::vector<CodePlace> code_places(nb::handle parts, nb::handle own_map, nb::handle source_map,
                                   std::string_view text) {
  std::vector<CodePlace> out;
  if (parts.is_none()) return out;
  std::string spelled;
  for (nb::handle part : parts) {
    if (nb::hasattr(part, "ref")) {
      out.push_back({spelled.size(), py::utf8_copy(part.attr("ref"))});
      continue;
    }
    const nb::object value = part.attr("value");
    const auto bytes = py::utf8_view_unless_surrogates(value.ptr());
    if (!bytes) return {};
    spelled += *bytes;
  }
  if (spelled != text) return {};
  const bool own = !own_map.is_none() && nb::len(own_map) > 0;
  if (!own || out.empty()) return out;
  CodePairing pairing(codes_of(own_map), codes_of(source_map));
  for (CodePlace& code : out) code.ref = pairing.source_key(code.ref);
  return out;
}

}  // namespace pavix::office::binding
