"""A handle of connect_sync the program never closes leaves nothing behind: collected, it lets go
of its loop's thread and its server sessions, with a ResourceWarning as an unclosed file gives
(never a traceback); still open as the program exits, it is closed quietly. Judged by the
process's threads, the server's list of sessions and, for a program that drops or keeps
handles to its end, its exit status and stderr."""

import gc
import re
import subprocess
import sys
import textwrap
import threading
import warnings
from pathlib import Path

import pytest
import server_sessions
from psycopg.conninfo import conninfo_to_dict, make_conninfo
from tm_documents import document

from pavix.db.connection import connect_sync

# What a wait may take: a detector of a hang, generous for a loaded machine.
HANG = 60
APPLICATION = "unclosed-handle"
SEED = document([("k0", "Open the file", "Datei öffnen")])
WARNING = re.compile(
    r"unclosed translation memory handle of (?P<handle>.*): close it with close_sync\(\)"
    r" \(or await close\(\)\)"
)


def sessions_now(dsn):
    return server_sessions.sessions_now(dsn, APPLICATION)


def sessions_once_settled(dsn, expected):
    """The count of the handles' server sessions, once it is ``expected`` (the server ends a
    session just after its client closes it) or the hang detector's time is up."""
    return server_sessions.sessions_once_settled(dsn, APPLICATION, expected, HANG)


def used(dsn):
    """A handle that has served a load and a match, so its pools hold connections."""
    memory = connect_sync(make_conninfo(dsn, application_name=APPLICATION), min_size=2)
    memory.setup_sync()
    memory.load_sync(SEED, progress=False)
    memory.match_sync(source="Open the file", source_locale="en", target_locale="de")
    return memory


def dropped(holder):
    holder.clear()


def dropped_in_a_cycle(holder):
    """The handle kept by an object that refers to itself: only the collector frees it."""
    cycle = {"memory": holder.pop()}
    cycle["self"] = cycle


HOW = {"dropped": dropped, "dropped in a cycle": dropped_in_a_cycle}


@pytest.mark.parametrize("how", HOW.values(), ids=HOW)
def test_a_collected_handle_lets_go_of_its_thread_and_sessions(fresh_dsn, how):
    threads_before = set(threading.enumerate())
    holder = [used(fresh_dsn)]
    # tqdm's monitor, which its first bar starts, is the process's, not the handle's.
    own_threads = {
        thread
        for thread in set(threading.enumerate()) - threads_before
        if thread.name != "tqdm_monitor"
    }
    assert [t.name for t in own_threads if t.name == "pavix-translation-memory"] == [
        "pavix-translation-memory"
    ]
    assert sessions_now(fresh_dsn) > 0
    with warnings.catch_warnings(record=True) as said:
        warnings.simplefilter("always")
        how(holder)
        gc.collect()
    for thread in own_threads:
        thread.join(HANG)
    assert [thread for thread in own_threads if thread.is_alive()] == []
    assert sessions_once_settled(fresh_dsn, 0) == 0
    (warning,) = said
    assert warning.category is ResourceWarning
    words = WARNING.fullmatch(str(warning.message))
    assert words is not None, str(warning.message)
    assert conninfo_to_dict(words["handle"]) == conninfo_to_dict(
        make_conninfo(fresh_dsn, application_name=APPLICATION)
    )


def test_a_closed_handle_collected_says_nothing(fresh_dsn):
    holder = [used(fresh_dsn)]
    holder[0].close_sync()
    with warnings.catch_warnings(record=True) as said:
        warnings.simplefilter("always")
        holder.clear()
        gc.collect()
    assert said == []


# A program that makes handles and drops five of them unclosed (two in a reference cycle, which
# only the collector frees, one never collected before the exit), keeps one to its end and
# leaves another mid-close on a thread of its own as it exits. Its first exit hook, which runs
# last, says whether the server has ended every session of the program's handles by then.
PROGRAM = textwrap.dedent(
    """
    import atexit, gc, sys, threading
    from psycopg.conninfo import make_conninfo

    observer_dsn, hang = sys.argv[1], float(sys.argv[3])

    def sessions_at_exit():
        from server_sessions import sessions_once_settled

        left = sessions_once_settled(observer_dsn, "unclosed-program", 0, hang)
        print("@sessions at exit: " + ("ended" if left == 0 else "still open"))

    atexit.register(sessions_at_exit)
    sys.path.insert(0, sys.argv[2])
    from tm_documents import document
    from pavix.db.connection import connect_sync

    # Only the program's own collect frees a cycle: the one left to the exit stays until then.
    gc.disable()
    dsn = make_conninfo(observer_dsn, application_name="unclosed-program")
    seed = document([("k0", "Open the file", "Datei öffnen")])

    def handle():
        memory = connect_sync(dsn, min_size=2)
        memory.match_batch_sync(
            [{"source": "Open", "source_locale": "en", "target_locale": "de"}], progress=False
        )
        return memory

    first = connect_sync(dsn, min_size=2)
    first.setup_sync()
    first.load_sync(seed, progress=False)
    del first
    handle()
    for _ in range(2):
        cycle = {"memory": handle()}
        cycle["self"] = cycle
    del cycle
    gc.collect()
    late = {"memory": handle()}
    late["self"] = late
    del late
    KEPT = handle()
    closing = handle()
    threading.Thread(target=closing.close_sync, daemon=True).start()
    """
)

# How warnings are shown: Python's default (ResourceWarning ignored), or every one.
SHOWN = {"by default": [], "with every warning shown": ["-W", "always::ResourceWarning"]}


@pytest.mark.parametrize("options", SHOWN.values(), ids=SHOWN)
def test_a_program_that_leaves_handles_unclosed_exits_quietly(fresh_dsn, options):
    try:
        ran = subprocess.run(
            [
                sys.executable,
                *options,
                "-c",
                PROGRAM,
                fresh_dsn,
                str(Path(__file__).parent),
                str(HANG),
            ],
            capture_output=True,
            text=True,
            timeout=4 * HANG,
        )
    except subprocess.TimeoutExpired as hung:
        pytest.fail(f"the program did not exit: {hung.stdout}{hung.stderr}")
    assert ran.returncode == 0, ran.stderr
    assert ran.stdout.splitlines()[-1] == "@sessions at exit: ended"
    said = [line for line in ran.stderr.splitlines() if "ResourceWarning" in line]
    # The handles collected while the program ran say so, when warnings are shown; the one
    # left to the exit, the one kept and the one closing are closed without a word.
    assert len(said) == (4 if options else 0), ran.stderr
    unsaid = [
        line
        for line in ran.stderr.splitlines()
        if "ResourceWarning" not in line and "warnings.warn(" not in line
    ]
    assert unsaid == []
