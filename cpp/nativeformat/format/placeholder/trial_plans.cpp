/*
 * Turns the caller's options into one ordered list of trials for each kind of placeholder start.
 * The constructor first fills the per-syntax tables, because the add helpers consult them, and
 * then appends to the plans. The order of those calls is the order of trial, and a syntax already
 * in a plan keeps its earlier place.
 */
#include "placeholder/trial_plans.hpp"

namespace pavix::placeholder {

using S = PlaceholderSyntax;
using F = PlaceholderFamily;

TrialPlans::TrialPlans(const PlaceholderOptions& options) : auto_detect_(options.auto_detect) {
  for (S syntax : options.disabled_syntaxes) disabled_[index(syntax)] = true;
  // Disabling wins over listing. A syntax that is both is marked listed but not enabled, so
  // neither the enabled nor the automatic trials take it.
  for (S syntax : options.syntaxes) {
    listed_[index(syntax)] = true;
    enabled_[index(syntax)] = !disabled_[index(syntax)];
  }
  const auto& order = options.syntaxes;

  add_family(double_brace, order, F::mustache);
  add_automatic(double_brace, S::mustache);

  add_enabled(single_brace, S::unicode_message_format_2);
  add_enabled(single_brace, S::fluent);
  add_family(single_brace, order, F::message);
  add_family(single_brace, order, F::brace);
  // A listed Fluent already sits near the front; an unlisted one comes only here, after every
  // enabled brace syntax.
  add_automatic(single_brace, S::fluent);
  add_automatic(single_brace, S::python_brace);

  add_enabled(dollar, S::ecmascript_template);
  add_automatic(dollar, S::ecmascript_template);
  add_enabled(dollar, S::shell_parameter);

  add_family(percent, order, F::printf);
  add_automatic(percent, S::c_printf);
  add_enabled(percent, S::object_pascal);
  add_family(percent, order, F::compiler);
  add_enabled(percent, S::boost);
  add_family(percent, order, F::qt);
  add_automatic(percent, S::qt_arg);

  add_enabled(backslash_paren, S::swift_interpolation);
  add_family(tilde, order, F::tilde);

  // Read from the finished plan, so enabled and automatic printf trials both count.
  for (const Trial& trial : percent.order()) {
    if (syntax_family(trial.syntax) == F::printf) percent_pair_is_literal = true;
  }
}

const TrialPlans& TrialPlans::automatic() {
  static const TrialPlans plans{PlaceholderOptions{}};
  return plans;
}

}  // namespace pavix::placeholder
