"""The loop every fuzz driver shares: runs hypothesis properties until the time is up.

A property is a plain function taking hypothesis-drawn arguments. An exception ends the
example quietly, since hostile input may make any call refuse it, unless its type is one of
the ``unexpected`` ones (SystemError: a native call broke the interpreter's rules;
AssertionError: an invariant the driver checks failed); those are findings, printed with
the shrunk input. A crash of the interpreter (a
sanitizer report, a signal) cannot be caught here: before each example the driver writes
the input's repr to ``$PAVIX_FUZZ_LAST_INPUT`` so that ``scripts/fuzz.sh`` can show the
input that crashed.
"""

import argparse
import faulthandler
import os
import sys
import time
import traceback

from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

# Examples a property runs in one turn. Properties take turns until the time is up, so a
# short run reaches every one of them, the last in alphabetical order too, rather than
# spending its minutes on the first few.
EXAMPLES_PER_TURN = 10


def _settings(examples):
    return settings(
        max_examples=examples,
        deadline=None,
        database=None,
        derandomize=False,
        suppress_health_check=list(HealthCheck),
        report_multiple_bugs=False,
    )


class _LastInput:
    """Keeps the input of the running example in a file that survives a crash."""

    def __init__(self, path):
        self._fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644) if path else None

    def record(self, name, args):
        if self._fd is None:
            return
        try:
            text = f"{name}: {args!r}"
        except BaseException as exc:  # a hostile repr is itself worth reporting
            text = f"{name}: <repr failed: {type(exc).__name__}>"
        data = text.encode("utf-8", "backslashreplace")[: 1 << 20]
        os.ftruncate(self._fd, 0)
        os.pwrite(self._fd, data, 0)


def record_preparation(description):
    """Writes what a driver does before its first example (files it makes, reads it takes as
    the expected answers) to ``$PAVIX_FUZZ_LAST_INPUT``: a crash there is shown with it."""
    _LastInput(os.environ.get("PAVIX_FUZZ_LAST_INPUT")).record("preparing", description)


def _now():
    return time.monotonic()


def run(
    properties,
    *,
    unexpected=(SystemError, AssertionError),
    description="",
    between_examples=None,
):
    """Runs ``properties`` (name -> (strategies tuple, function)) for ``--minutes``, each
    in turn for ``EXAMPLES_PER_TURN`` examples, round after round; with ``--examples N``,
    one round of N examples each instead, whatever time it takes (a short run that reaches
    every property, the last line saying how many ran).

    A hostile input may make any call raise; only the ``unexpected`` types (a broken
    internal state, a failed invariant) are findings. ``between_examples``, when given, runs
    before and after every example (to drop actions an example left installed).
    """
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--minutes", type=float, default=1.0)
    parser.add_argument("--examples", type=int, default=0)
    options = parser.parse_args()
    examples = options.examples or EXAMPLES_PER_TURN
    faulthandler.enable()
    sys.setrecursionlimit(max(sys.getrecursionlimit(), 5000))
    last = _LastInput(os.environ.get("PAVIX_FUZZ_LAST_INPUT"))
    counts = dict.fromkeys(properties, 0)
    findings = []

    def wrap(name, strategies, function):
        @_settings(examples)
        @given(st.tuples(*strategies))
        def property_test(args):
            counts[name] += 1
            if between_examples is not None:
                between_examples()
            last.record(name, args)
            try:
                function(*args)
            except unexpected:
                raise
            except Exception:
                pass
            finally:
                if between_examples is not None:
                    between_examples()

        return property_test

    tests = {name: wrap(name, *spec) for name, spec in properties.items()}
    started = _now()
    deadline = started + options.minutes * 60
    one_round = options.examples > 0
    while one_round or _now() < deadline:
        for name, test in tests.items():
            try:
                test()
            except Exception:
                findings.append(name)
                print(f"FINDING in {name}:", file=sys.stderr)
                traceback.print_exc()
            # A crash ends the process without the summary; fuzz.sh reads the last progress.
            print(f"progress: {sum(counts.values())}", flush=True)
            if not one_round and _now() >= deadline:
                break
        if one_round:
            break
    elapsed = _now() - started
    total = sum(counts.values())
    per_property = ", ".join(f"{name}={count}" for name, count in counts.items())
    print(f"executions: {total} in {elapsed:.0f} s ({per_property})")
    print(f"reached: {sum(1 for count in counts.values() if count)} of {len(counts)}")
    print(f"findings: {len(findings)}")
    return 1 if findings else 0
