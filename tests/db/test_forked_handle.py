"""A handle used in a forked child (multiprocessing's fork start, or os.fork as a pre-forking
server does) refuses every call at once, saying to connect in the child, and touches none of
the parent's server sessions, neither as it is called nor as it is closed, dropped or left at
the child's exit; a handle the child connects itself serves it, and the parent's handle goes on
working. Each case runs in a program of its own (forked_handle_program.py), judged by the
exit statuses, the order of its events and the server's own list of sessions."""

import re
from pathlib import Path

import pytest
from reported_program import reported

PROGRAM = Path(__file__).with_name("forked_handle_program.py")
# What a child may take before it counts as hung (the program kills it then): a detector of a
# hang, generous for a loaded machine.
CHILD_HANG = 60
REFUSED = re.compile(
    r"The translation memory handle was made by process (\d+) and cannot serve process (\d+) "
    r"\(a forked child\): its connections are that process's\. Connect in this process "
    r"\(pavix\.database\.connect or connect_sync\) and use that handle here"
)
# (the handle, how the child is forked, what the child does with the handle once refused: it
# closes it, drops it unclosed, or keeps it to its exit, which runs the program's exit hooks)
CASES = [
    ("sync", "multiprocessing", "closes"),
    ("async", "multiprocessing", "closes"),
    ("sync", "os.fork", "closes"),
    ("async", "os.fork", "closes"),
    ("sync", "os.fork", "drops"),
    ("sync", "os.fork", "keeps"),
]


@pytest.mark.parametrize(("handle", "fork", "child"), CASES, ids=["-".join(c) for c in CASES])
def test_a_forked_child_is_refused_at_once_and_the_parent_goes_on(fresh_dsn, handle, fork, child):
    config = {"dsn": fresh_dsn, "handle": handle, "fork": fork, "child": child, "hang": CHILD_HANG}
    report, err = reported(PROGRAM, config)
    # The child said what it met, and ended of itself, with status 0, before the parent went on.
    assert report["events"] == [
        "fork",
        ["child said", True],
        ["child ended", 0],
        "parent served",
    ]
    said = report["child"]
    refusals = [said.pop(call) for call in ("match", "load", "stream")]
    for refusal in refusals:
        assert refusal["class"] == "RuntimeError"
        made_in, serving = REFUSED.fullmatch(refusal["message"]).groups()
        assert made_in != serving
    # Its close lets go of nothing, and a handle of its own serves it.
    closed = {"close": {"ok": None}} if child == "closes" else {}
    assert said == {**closed, "own handle": {"ok": ["Datei öffnen"]}}
    # The server's sessions of the parent's handle are those it had: none ended, none used by
    # the child (a statement there would have changed its state and its last query).
    assert len(report["before"]) == 1
    assert report["after"] == report["before"]
    assert report["parent"] == {
        "ok": {"match": [["Datei öffnen"]] * 3, "match_batch": [["Datei öffnen"]], "load": 2}
    }
    assert err == ""
