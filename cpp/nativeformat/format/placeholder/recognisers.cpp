#include "format/placeholder/recognisers.hpp"

namespace pavix::nativeformat::placeholder {

Recognised recognise(ScanContext& context, std::size_t at, PlaceholderSyntax syntax) {
  switch (syntax_family(syntax)) {
    case PlaceholderFamily::printf:
      return recognise_printf(context, at, syntax);
    case PlaceholderFamily::object_pascal:
      return recognise_object_pascal(context, at);
    case PlaceholderFamily::compiler:
      return recognise_compiler(context, at, syntax);
    case PlaceholderFamily::boost:
      return recognise_boost(context, at);
    case PlaceholderFamily::qt:
      return recognise_qt(context, at, syntax);
    case PlaceholderFamily::brace:
      return recognise_brace_field(context, at, syntax);
    case PlaceholderFamily::message:
      return recognise_message_argument(context, at);
    case PlaceholderFamily::message2:
      return recognise_message2_expression(context, at);
    case PlaceholderFamily::fluent:
      return recognise_fluent_placeable(context, at);
    case PlaceholderFamily::mustache:
      return recognise_mustache(context, at);
    case PlaceholderFamily::ecmascript:
    case PlaceholderFamily::shell:
      return recognise_template_expression(context, at, syntax);
    case PlaceholderFamily::swift:
      return recognise_swift_interpolation(context, at);
    case PlaceholderFamily::tilde:
      return recognise_directive(context, at);
  }
  return no_placeholder();
}

PlaceholderValueType conversion_value_type(char conversion) {
  using V = PlaceholderValueType;
  switch (conversion) {
    case '@':
    case 'S':
    case 's':
    case 'q':
    case 'j':
      return V::string;
    case 'd':
    case 'i':
    case 'o':
    case 'u':
    case 'x':
    case 'X':
      return V::integer;
    case 'a':
    case 'A':
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
      return V::float_;
    case 'c':
    case 'C':
      return V::character;
    case 't':
    case 'T':
      return V::date;
    case 'n':
    case 'p':
      return V::pointer;
    default:
      return V::any;
  }
}

}  // namespace pavix::nativeformat::placeholder
