"""The walk of a sheet regeneration through the package, traced as it runs
(scripts/call_walk.py): the layout is resolved once into the run's plan, one regeneration
scope owns the watch on the original and the atomic output, and the output is checked
against the original once, so the call stays in few rooms."""

from __future__ import annotations

import collections

from call_walk_script import call_walk

# The most stays (runs of calls in one module) the walk of regen.xlsx may take.
_MOST_STAYS = 14


def test_the_xlsx_regeneration_walks_few_rooms_and_does_each_step_once():
    stays, calls, checked = call_walk.walk("regen.xlsx")
    assert len(stays) <= _MOST_STAYS, " > ".join(stays)
    entered = collections.Counter(function for _room, _file, function in calls)
    # One check of the arguments, one refusal of an output over the original, one layout,
    # one plan, one scope, and the original's status taken when the run starts and once more
    # before the output replaces the target.
    assert len(checked) == 1
    for step in ("refuse_output_over_original", "resolved_layout", "sheet_plan"):
        assert entered[step] == 1, step
    assert entered["_Regeneration.__enter__"] == 1
    assert entered["source_fingerprint"] == 2
