/*
 * Maps a placeholder syntax to the function that recognises it, and a printf-style conversion
 * character to a value type. The scan fetches the recogniser through the syntax's family and then
 * calls it at each trial position, so the choice is not repeated there. Neither function keeps
 * state.
 */
#include "placeholder/recognisers.hpp"

namespace pavix::placeholder {

Recogniser recogniser_for(PlaceholderSyntax syntax) {
  using C = ScanContext;
  using S = PlaceholderSyntax;
  switch (syntax_family(syntax)) {
    case PlaceholderFamily::printf:
      return &recognise_printf;
    case PlaceholderFamily::object_pascal:
      // A lambda without captures converts to the plain function pointer type; it drops the syntax
      // argument, which this recogniser does not take.
      return [](C& context, std::size_t at, S) { return recognise_object_pascal(context, at); };
    case PlaceholderFamily::compiler:
      return &recognise_compiler;
    case PlaceholderFamily::boost:
      return [](C& context, std::size_t at, S) { return recognise_boost(context, at); };
    case PlaceholderFamily::qt:
      return &recognise_qt;
    case PlaceholderFamily::brace:
      return &recognise_brace_field;
    case PlaceholderFamily::message:
      return [](C& context, std::size_t at, S) { return recognise_message_argument(context, at); };
    case PlaceholderFamily::message2:
      return
          [](C& context, std::size_t at, S) { return recognise_message2_expression(context, at); };
    case PlaceholderFamily::fluent:
      return [](C& context, std::size_t at, S) { return recognise_fluent_placeable(context, at); };
    case PlaceholderFamily::mustache:
      return [](C& context, std::size_t at, S) { return recognise_mustache(context, at); };
    case PlaceholderFamily::ecmascript:
    case PlaceholderFamily::shell:
      return &recognise_template_expression;
    case PlaceholderFamily::swift:
      return
          [](C& context, std::size_t at, S) { return recognise_swift_interpolation(context, at); };
    case PlaceholderFamily::tilde:
      return [](C& context, std::size_t at, S) { return recognise_directive(context, at); };
  }
  // A family that matches no case gets a recogniser that finds nothing, so callers receive a
  // callable pointer and need no null check.
  return [](C&, std::size_t, S) { return no_placeholder(); };
}

// The grouping decides what reform.cpp accepts: its compatible() lets integer and float_ stand for
// each other, but not integer and string.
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
    // An unlisted character yields any, which compatible() accepts beside every other type.
    default:
      return V::any;
  }
}

}  // namespace pavix::placeholder
