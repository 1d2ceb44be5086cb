// Stands between the decoded page and libxml2's HTML parser and mends what that parser reads
// otherwise than browsers (and html5lib) do, by following the page with the states of the
// HTML tokenizer:
// - a DOCTYPE ends at the first ">", whatever its quotes (javadoc writes
//   `...//EN""http://.../loose.dtd>`, which libxml2 reads as a system literal running on
//   through the page): it reaches the parser as `<!DOCTYPE name>`;
// - "<!-->" and "<!--->" are empty comments, and "<!x...>" and "</1...>" are comments;
// - a page that ends inside a tag drops that tag, one that ends after "<" or "</" keeps them
//   as text, one that ends inside a comment or a declaration has it closed;
// - a character reference in text is read as browsers read it: the legacy names that need
//   no ";" ("&copy 2024", "&nbsp"), and numbers 128 to 159 as windows-1252 ("&#150;" is a
//   dash);
// - a void element of HTML5 ("<wbr>", "<embed>", "<source>", ...) ends where it starts, as
//   "<wbr/>" does, "</br>" is a line break, and a "<col>" outside any table is dropped
//   (libxml2 would end the paragraph around it);
// - a start tag with more attributes than a page needs is refused before libxml2 compares
//   each of them with every earlier one.
// A tag is held back until its ">" comes, so the parser never sees a chunk end inside one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pavix::html {

class MarkupMend {
 public:
  // `label` names the page in the refusal of a tag with too many attributes.
  explicit MarkupMend(std::string label);

  // The mended text of `text` that can be passed on now; with `last` the page ends.
  std::string mend(std::string_view text, bool last);

 private:
  enum class State {
    data,
    tag_open,        // after "<"
    end_tag_open,    // after "</"
    tag_name,        // in a start or end tag's name
    before_name,     // before an attribute name
    attribute_name,  // in an attribute name
    after_name,      // after an attribute name
    before_value,    // after "="
    double_quoted,
    single_quoted,
    unquoted,
    after_quoted,
    self_closing,
    declaration,    // after "<!", until the kind of declaration is known
    comment_start,  // after "<!--"
    comment,
    doctype,
    bogus_comment,
    instruction,  // "<?...>", left to the parser as it is
    raw_text,     // inside script or style
    reference,    // after "&" in text
  };

  void step(char c);
  // The length of the run at the start of `text` that leaves the state as it is.
  std::size_t plain_run(std::string_view text) const;
  // Hands the held markup on, replaced by `replacement`, and goes on in `next`.
  void release(std::string_view replacement, State next);
  void release_as_is(State next);
  void start_attribute();
  // Hands the held reference on as the parser must see it; `closed` when a ";" ended it.
  void end_reference(bool closed);
  void end_tag();
  void finish();

  std::string label_;
  std::string out_;   // ready for the parser
  std::string held_;  // markup that may still be rewritten
  State state_ = State::data;
  std::string name_;  // tag name (lower-cased) or declaration keyword so far
  bool end_tag_ = false;
  std::size_t attributes_ = 0;
  std::size_t dashes_ = 0;  // "-" just seen in a comment
  std::string raw_name_;    // the element whose text is raw
  std::size_t raw_match_ = 0;
  std::size_t open_tables_ = 0;  // "<table>" less "</table>" so far
};

}  // namespace pavix::html
