#include "po_output/plural_distribution.hpp"

#include <optional>

#include "po/header.hpp"
#include "po/plural_rule.hpp"
#include "po_output/limits.hpp"

namespace pavix::po_output {
namespace {

// The counts msgfmt samples, and how many of them make a form one it checks strictly.
constexpr std::uint64_t kLastSampledCount = 1000;
constexpr unsigned kOftenCounts = 5;

std::vector<std::uint64_t> sampled_counts() {
  std::vector<std::uint64_t> counts;
  for (std::uint64_t n = 0; n <= kLastSampledCount; ++n) counts.push_back(n);
  return counts;
}

}  // namespace

std::vector<bool> often_plural_forms(std::string_view plural_forms, std::uint32_t nplurals) {
  if (nplurals == 0 || nplurals > kMaxPluralOutputForms) return {};
  static const std::vector<std::uint64_t> kCounts = sampled_counts();
  // An expression that cannot be read or evaluated holds every form to every argument: msgfmt
  // refuses a catalogue whose expression it cannot evaluate whatever its forms hold.
  const std::optional<std::vector<std::uint32_t>> forms =
      po::plural_forms_of(plural_forms, nplurals, kCounts);
  if (!forms) return std::vector<bool>(nplurals, true);
  std::vector<unsigned> counts(nplurals, 0);
  for (const std::uint32_t form : *forms) ++counts[form];
  std::vector<bool> often(nplurals);
  for (std::size_t form = 0; form < nplurals; ++form) often[form] = counts[form] >= kOftenCounts;
  return often;
}

std::vector<bool> often_plural_forms(const std::vector<TextPair>& header_fields) {
  const std::optional<std::uint32_t> nplurals = po::parse_plural_forms_header(header_fields);
  if (!nplurals) return {};
  return often_plural_forms(*po::plural_forms_field(header_fields), *nplurals);
}

}  // namespace pavix::po_output
