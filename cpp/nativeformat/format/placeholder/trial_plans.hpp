// Which syntaxes the scan tries, in which order, at each kind of start byte. Worked out once
// per detection call from the options, so the scan itself only walks short arrays.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "placeholder/catalogue.hpp"
#include "placeholder/options.hpp"
#include "placeholder/recognisers.hpp"

namespace pavix::placeholder {

class TrialPlans {
 public:
  explicit TrialPlans(const PlaceholderOptions& options);

  struct Trial {
    PlaceholderSyntax syntax;
    Recogniser recognise;
  };
  struct Plan {
    // Only the first `count` trials are ever read, so the array is left uninitialised.
    std::array<Trial, kSyntaxCount> trials;
    std::size_t count = 0;

    std::span<const Trial> order() const { return {trials.data(), count}; }
  };

  Plan double_brace, single_brace, dollar, percent, backslash_paren, tilde;
  // Whether a printf syntax is tried at "%", which makes "%%" one literal percent sign.
  bool percent_pair_is_literal = false;

  // The plans of automatic detection with nothing enabled or disabled, the options most
  // calls use; built once.
  static const TrialPlans& automatic();

 private:
  static std::size_t index(PlaceholderSyntax syntax) { return static_cast<std::size_t>(syntax); }

  // Each syntax is tried at most once per start, so a plan never overflows.
  static void add(Plan& plan, PlaceholderSyntax syntax) {
    for (std::size_t i = 0; i < plan.count; ++i) {
      if (plan.trials[i].syntax == syntax) return;
    }
    plan.trials[plan.count++] = Trial{syntax, recogniser_for(syntax)};
  }

  void add_enabled(Plan& plan, PlaceholderSyntax syntax) {
    if (enabled_[index(syntax)]) add(plan, syntax);
  }

  // The enabled members of a family, in the caller's order.
  void add_family(Plan& plan, const std::vector<PlaceholderSyntax>& order,
                  PlaceholderFamily family) {
    for (PlaceholderSyntax syntax : order) {
      if (syntax_family(syntax) == family) add_enabled(plan, syntax);
    }
  }

  // Automatic trials: not switched off, and not already tried as enabled.
  void add_automatic(Plan& plan, PlaceholderSyntax syntax) {
    if (auto_detect_ && !disabled_[index(syntax)] && !listed_[index(syntax)]) add(plan, syntax);
  }

  bool auto_detect_;
  std::array<bool, kSyntaxCount> disabled_{};
  std::array<bool, kSyntaxCount> listed_{};
  std::array<bool, kSyntaxCount> enabled_{};
};

}  // namespace pavix::placeholder
