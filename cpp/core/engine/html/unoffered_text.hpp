// The visible text of a page that no unit offers for translation (text directly in the body
// or a division, in a preformatted block, after a block that closed its paragraph, ...), so
// that a read can say how much of the page it leaves out. A run is one text between two tags,
// comments or instructions; its characters are counted as a browser shows them: white space
// folded to one space and trimmed at both ends.
#pragma once

#include <cstdint>
#include <string_view>

namespace pavix::html {

struct UnofferedCount {
  std::int64_t characters = 0;
  std::int64_t runs = 0;
};

class UnofferedText {
 public:
  // More text of the run being read.
  void add(std::string_view text);
  // A tag, comment or instruction ends the run.
  void end_run();
  // The runs ended so far.
  const UnofferedCount& count() const { return count_; }

 private:
  UnofferedCount count_;
  std::int64_t characters_ = 0;  // of the run being read, without its white space at the end
  bool space_ = false;           // white space after the run's last other character
};

// Elements whose content a browser does not show as text of the page.
bool hides_text(std::string_view tag);

}  // namespace pavix::html
