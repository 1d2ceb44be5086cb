"""Placeholder detection as a user meets it, beside the regular expression a user would write.

Three parts, measured in one run:

1. Per catalogue string: `pavix.placeholders.detect` called once per msgid and msgstr of the
   PO corpus, against `re.findall` with a compiled printf-and-brace pattern, and the engine
   alone on the same strings. Targets: detect at least 2x faster per string than re.findall;
   the public call adds less than 150 ns over the engine for a string without placeholders.
2. Hostile 64 MiB texts (the default input limit) against a 64 MiB realistic mix, engine
   alone. Targets: every targeted hostile pattern within 3x of the mix, the mix at 100 MB/s
   or more.
3. Doubling sizes, 1 to 8 MB, of every public entry point: the time per MB stays flat.
The ways of each part take turns, the order reversed every other round (7 rounds in 1, 3 in 2
and 3); printed: medians, with the range and the ratio of the medians.
"""

import ast
import re
import statistics
from pathlib import Path

from _corpus import corpus_dir
from _measured_run import alternating_rounds, comparison_line, machine_load, shown, sized, timed

from pavix import _nativeformat
from pavix.data.structure import Data
from pavix.placeholders import (
    canonicalize,
    detect,
    literalize_data,
    project,
    project_data,
    reform,
    resolve_data,
)

SIZE = sized(64 * 1024 * 1024, 256 * 1024)
ROUNDS = sized(7, 1)
ENGINE_ROUNDS = sized(3, 1)
# The sizes of the doubling rows, in MB.
DOUBLING_MB = sized([1, 2, 4, 8], [0.25, 0.5])
UNLIMITED = {"max_occurrences": 1 << 40, "max_placeholder_bytes": 1 << 40, "max_nesting": 1 << 40}
# What a user writes for printf conversions (with "%%") and brace fields.
PRINTF_AND_BRACE = re.compile(
    r"%(?:\d+\$)?[-+ #0']*(?:\d+|\*)?(?:\.(?:\d+|\*))?(?:hh|h|ll|l|L|q|j|z|t)?"
    r"[diouxXeEfFgGaAcspn%]|\{[^{}]*\}"
)


def catalogue_strings(path: Path) -> list[str]:
    """The msgid and msgstr texts of one PO file (the header entry included)."""
    texts: list[str] = []
    current: list[str] | None = None
    for line in path.read_text(encoding="utf-8").splitlines():
        line = line.strip()
        if line.startswith(("msgid", "msgstr")):
            if current is not None:
                texts.append("".join(current))
            current = [ast.literal_eval(line[line.index('"') :])]
        elif line.startswith('"') and current is not None:
            current.append(ast.literal_eval(line))
        elif current is not None:
            texts.append("".join(current))
            current = None
    if current is not None:
        texts.append("".join(current))
    return [text for text in texts if text]


def looped(texts: list[str], call):
    """A way calling ``call(text)`` for every text."""

    def loop():
        for text in texts:
            call(text)

    return timed(loop)


def engine_way(texts: list[str], syntaxes=(), limits=None):
    """A way timing the detection engine alone on ``texts`` (the engine's own clock)."""
    return lambda: _nativeformat._time_detection(texts, list(syntaxes), **(limits or {}))[0]


def per_catalogue_string(strings: list[str]) -> None:
    plain = [text for text in strings if not detect(text)]
    print(f"{len(strings)} catalogue strings, {len(strings) - len(plain)} with placeholders")
    seconds = alternating_rounds(
        {
            "re.findall, printf-and-brace pattern": looped(strings, PRINTF_AND_BRACE.findall),
            "pavix.placeholders.detect": looped(strings, detect),
            "detection engine alone": engine_way(strings),
            "loop alone, strings without placeholders": looped(plain, len),
            "detect, strings without placeholders": looped(plain, detect),
            "engine, strings without placeholders": engine_way(plain),
        },
        ROUNDS,
    )
    print(f"{'per string, ' + str(ROUNDS) + ' alternating rounds':52} {'ns median [range]':>26}")
    for label, values in seconds.items():
        count = len(strings) if label in list(seconds)[:3] else len(plain)
        print(f"{label:52} {shown(values, 1e9 / count, 'ns'):>26}")
    regex = seconds["re.findall, printf-and-brace pattern"]
    public = seconds["pavix.placeholders.detect"]
    per_plain = 1e9 / len(plain)
    public_plain = (
        statistics.median(seconds["detect, strings without placeholders"])
        - statistics.median(seconds["loop alone, strings without placeholders"])
    ) * per_plain
    engine_plain = statistics.median(seconds["engine, strings without placeholders"]) * per_plain
    per_string = 1e9 / len(strings)
    print(
        comparison_line("detect per string", public, regex, "re.findall", ">= 2x", per_string, "ns")
    )
    print(f"the public call adds {public_plain - engine_plain:.0f} ns over the engine on strings")
    print("without placeholders, loop excluded (target < 150)")


def fill(unit: str, prefix: str = "", suffix: str = "", size: int = SIZE) -> str:
    """`unit` repeated to `size` bytes of UTF-8 between `prefix` and `suffix` (cut short
    when it is longer than that alone)."""
    room = size - len(prefix.encode()) - len(suffix.encode())
    count = room // len(unit.encode())
    body = unit * count if count else unit.encode()[:room].decode(errors="ignore")
    return prefix + body + suffix


def hostile_texts(realistic: str) -> None:
    words = "Lorem ipsum dolor sit amet, consectetur adipiscing elit. "
    escaped_block = "{" + "\\{" * 16000 + "}"
    # The patterns the 3x target is set for.
    targeted = [
        ('"{{" repeated, automatic', fill("{{"), []),
        ('"%(" repeated + ")", automatic', fill("%(", suffix=")"), []),
        ('"%(" repeated + ")", python-percent', fill("%(", suffix=")"), ["python-percent"]),
        ('"/" + "a%41" repeated (one URL word), automatic', fill("a%41", prefix="/"), []),
        ('"{" + text without a closer, automatic', fill(words, prefix="{"), []),
    ]
    # Further worst cases, shown for their cost.
    further = [
        (
            '"%<%{%[" repeated, ruby and go',
            fill("%<%{%[", suffix="]}>"),
            ["ruby-format", "go-format"],
        ),
        ('"{{a " repeated + "}}", mustache', fill("{{a ", suffix="}}"), ["mustache"]),
        ('"{\\{\\{...}" 32 KB fields repeated, automatic', fill(escaped_block), []),
        ('"%%" repeated, automatic', fill("%%"), []),
    ]
    cases = [
        ("realistic PO text mix, automatic", realistic, []),
        ("realistic PO text mix, c-printf", realistic, ["c-printf"]),
    ]
    cases += targeted + further
    # Every text takes its turn each round, so a change of load falls on all of them.
    seconds = alternating_rounds(
        {label: engine_way([text], syntaxes, UNLIMITED) for label, text, syntaxes in cases},
        ENGINE_ROUNDS,
    )
    rates = {
        label: len(text.encode()) / statistics.median(seconds[label]) / 1e6
        for label, text, _ in cases
    }
    found = {
        label: _nativeformat._time_detection([text], syntaxes, **UNLIMITED)[1]
        for label, text, syntaxes in cases
    }
    mix = rates["realistic PO text mix, automatic"]
    print(
        f"\n{'64 MiB text, engine alone, ' + str(ENGINE_ROUNDS) + ' rounds':52} "
        f"{'MB/s':>9} {'vs mix':>7} {'found':>9}  seconds median [range]"
    )
    for label, _, _ in cases:
        print(
            f"{label:52} {rates[label]:9.1f} {rates[label] / mix:7.2f} {found[label]:9d}  "
            f"{shown(seconds[label])}"
        )
    slowest = min(rates[label] for label, _, _ in targeted)
    print(f"mix {mix:.0f} MB/s (target >= 100); slowest targeted hostile text at")
    print(f"{slowest / mix:.2f}x the mix (target >= 0.33); {machine_load()}")


def doubling_sizes(corpus_text: str) -> None:
    """Milliseconds per MB of each public entry point on 1, 2, 4 and 8 MB of catalogue text."""
    sizes = DOUBLING_MB
    texts = {mb: fill(corpus_text, size=int(mb * 1024 * 1024)) for mb in sizes}
    # Reform needs a text whose arguments keep one type throughout: catalogue strings reuse
    # "%1$s" and "%1$d" for different things, so their concatenation cannot be reformed.
    messages = {
        mb: fill("Copy %s of %d files to {dir}, %1$s. ", size=int(mb * 1024 * 1024)) for mb in sizes
    }
    units = {mb: project_data(Data(texts[mb]), **UNLIMITED) for mb in sizes}
    calls = [
        ("detect", lambda mb: detect(texts[mb], **UNLIMITED)),
        ("project", lambda mb: project(texts[mb], **UNLIMITED)),
        ("canonicalize", lambda mb: canonicalize(texts[mb], **UNLIMITED)),
        ("reform", lambda mb: reform(messages[mb], messages[mb], messages[mb], **UNLIMITED)),
        ("project_data", lambda mb: project_data(Data(texts[mb]), **UNLIMITED)),
        ("resolve_data", lambda mb: resolve_data(units[mb])),
        ("literalize_data", lambda mb: literalize_data(units[mb])),
    ]
    header = " ".join(f"{str(mb) + ' MB':>9}" for mb in sizes)
    print(f"\n{'ms per MB at':24} {header} {'8 MB / 1 MB':>12}")
    for label, call in calls:
        # The sizes take turns, so a change of load falls on every size alike.
        seconds = alternating_rounds(
            {mb: timed(lambda mb=mb, call=call: call(mb)) for mb in sizes}, ENGINE_ROUNDS
        )
        per_mb = [statistics.median(seconds[mb]) * 1e3 / mb for mb in sizes]
        cells = " ".join(f"{value:9.1f}" for value in per_mb)
        print(f"{label:24} {cells} {per_mb[-1] / per_mb[0]:12.2f}")


def main() -> None:
    strings = [
        text
        for path in sorted((corpus_dir() / "po").glob("*.po"))
        for text in catalogue_strings(path)
    ]
    per_catalogue_string(strings)
    corpus_text = "\n".join(strings) + "\n"
    hostile_texts(fill(corpus_text))
    doubling_sizes(corpus_text)


if __name__ == "__main__":
    main()
