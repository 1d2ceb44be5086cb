// Which plural forms of a catalogue msgfmt -c holds to every format argument of the message:
// the forms its Plural-Forms expression gives to at least five of the counts 0 to 1000. A form
// that stands for fewer counts (gettext's "one" form of n == 1) may leave an argument out.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "po_output/entry.hpp"

namespace pavix::po_output {

// By form index below `nplurals`, whether the form is one of those; every form is when the
// value holds no "plural=" expression that can be read and evaluated for every such count with
// a form below `nplurals` (po/plural_rule.hpp), since msgfmt refuses a catalogue whose
// expression it cannot evaluate whatever its forms hold; empty for an nplurals of 0 or past
// kMaxPluralOutputForms.
std::vector<bool> often_plural_forms(std::string_view plural_forms, std::uint32_t nplurals);

// The same for a catalogue's header fields: the forms of its first Plural-Forms field and the
// nplurals it gives; empty without one.
std::vector<bool> often_plural_forms(const std::vector<TextPair>& header_fields);

}  // namespace pavix::po_output
