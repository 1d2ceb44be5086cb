/*
 * Turns the format names and mode of a request into a route, then hands paths, languages and
 * parsed mode to that route's converter. The check without conversion and the real conversion
 * share one routing function, so both refuse a request with the same errors, and no converter is
 * called before the request is accepted.
 */
#include "conversion/convert.hpp"

#include "conversion/po_to_xml.hpp"
#include "conversion/xml_to_po.hpp"
#include "conversion/xml_to_xml.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/text/display_quoted.hpp"

namespace pavix::conversion {
namespace {

using tmx_xliff::Format;
using tmx_xliff::Mode;

Format xml_format(const std::string& name) {
  if (name == "tmx") return Format::kTmx;
  if (name == "xliff") return Format::kXliff;
  throw_error(ErrorCode::interchange_format_unknown, text::display_quoted(name));
}

Mode xml_mode(const std::string& name) {
  if (name == "full") return Mode::kFull;
  if (name == "text") return Mode::kText;
  if (name == "text_status") return Mode::kTextStatus;
  throw_error(ErrorCode::reading_mode_unknown, text::display_quoted(name));
}

enum class Route { declined, po_to_xml, xml_to_po, xml_to_xml };

// Called for its throws as much as for its result: the parsed values are discarded and parsed
// again when the route runs. Formats are tested before the mode, so a request with both wrong
// reports the format.
Route route_of(const ConversionRequest& request) {
  const bool po_in = request.input_format == "po";
  const bool po_out = request.output_format == "po";
  // Returns ahead of the mode test, so a PO to PO request with an unknown mode is declined and
  // raises nothing.
  if (po_in && po_out) return Route::declined;
  if (po_in) {
    xml_format(request.output_format);
    po::parse_po_mode(request.mode);
    return Route::po_to_xml;
  }
  // Input "PO" to output "tmx" lands here, because the comparison with "po" is exact, and is
  // refused by name.
  xml_format(request.input_format);
  if (!po_out) xml_format(request.output_format);
  xml_mode(request.mode);
  return po_out ? Route::xml_to_po : Route::xml_to_xml;
}

}  // namespace

void check_conversion_request(const ConversionRequest& request) {
  route_of(request);
}

std::optional<std::uint64_t> convert_interchange(const ConversionRequest& request) {
  switch (route_of(request)) {
    case Route::declined:
      return std::nullopt;
    case Route::po_to_xml: {
      PoToXmlRequest po_request{request.source_path,
                                request.target_path,
                                xml_format(request.output_format) == Format::kTmx
                                    ? po_output::PoInterchangeFormat::tmx
                                    : po_output::PoInterchangeFormat::xliff,
                                request.source_language,
                                request.target_language,
                                po::parse_po_mode(request.mode)};
      return convert_po_to_xml(po_request);
    }
    case Route::xml_to_po:
      return convert_xml_to_po({request.source_path, request.target_path,
                                xml_format(request.input_format), request.source_language,
                                request.target_language, xml_mode(request.mode)});
    case Route::xml_to_xml:
      // This is the one route that receives copy_if_same.
      return convert_xml_to_xml(
          {request.source_path, request.target_path, xml_format(request.input_format),
           xml_format(request.output_format), request.source_language, request.target_language,
           xml_mode(request.mode), request.copy_if_same});
  }
  return std::nullopt;
}

}  // namespace pavix::conversion
