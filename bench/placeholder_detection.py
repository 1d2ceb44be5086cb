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
"""

import ast
import re
import time
from pathlib import Path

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

SIZE = 64 * 1024 * 1024
UNLIMITED = {"max_occurrences": 1 << 40, "max_placeholder_bytes": 1 << 40, "max_nesting": 1 << 40}
# What a user writes for printf conversions (with "%%") and brace fields.
PRINTF_AND_BRACE = re.compile(
    r"%(?:\d+\$)?[-+ #0']*(?:\d+|\*)?(?:\.(?:\d+|\*))?(?:hh|h|ll|l|L|q|j|z|t)?"
    r"[diouxXeEfFgGaAcspn%]|\{[^{}]*\}"
)


def corpus_folder() -> Path:
    """`shared/corpus` beside the repository, found by walking up from this file."""
    for folder in Path(__file__).resolve().parents:
        candidate = folder / "shared" / "corpus"
        if candidate.is_dir():
            return candidate
    raise SystemExit("no shared/corpus folder beside the repository")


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


def best_of(runs: int, body) -> float:
    best = float("inf")
    for _ in range(runs):
        start = time.perf_counter()
        body()
        best = min(best, time.perf_counter() - start)
    return best


def per_string(texts: list[str], call) -> float:
    """Best nanoseconds per string of `call(text)` over all texts."""

    def loop():
        for text in texts:
            call(text)

    return best_of(7, loop) / len(texts) * 1e9


def engine_per_string(texts: list[str]) -> float:
    return min(_nativeformat._time_detection(texts)[0] for _ in range(7)) / len(texts) * 1e9


def per_catalogue_string(strings: list[str]) -> None:
    plain = [text for text in strings if not detect(text)]
    print(f"{len(strings)} catalogue strings, {len(strings) - len(plain)} with placeholders")
    print(f"{'per string':52} {'ns':>9} {'vs re':>7}")
    regex = per_string(strings, PRINTF_AND_BRACE.findall)
    public = per_string(strings, detect)
    rows = [
        ("re.findall, printf-and-brace pattern", regex),
        ("pavix.placeholders.detect", public),
        ("detection engine alone", engine_per_string(strings)),
    ]
    for label, ns in rows:
        print(f"{label:52} {ns:9.0f} {regex / ns:7.2f}")
    loop_only = per_string(plain, len)
    public_plain = per_string(plain, detect) - loop_only
    engine_plain = engine_per_string(plain)
    print(f"{'detect, strings without placeholders (loop excluded)':52} {public_plain:9.0f}")
    print(f"{'engine, strings without placeholders':52} {engine_plain:9.0f}")
    print(f"detect is {regex / public:.2f}x re.findall per string (target >= 2); the public call")
    print(f"adds {public_plain - engine_plain:.0f} ns over the engine (target < 150)")


def fill(unit: str, prefix: str = "", suffix: str = "", size: int = SIZE) -> str:
    """`unit` repeated to `size` bytes of UTF-8 between `prefix` and `suffix`."""
    room = size - len(prefix.encode()) - len(suffix.encode())
    return prefix + unit * (room // len(unit.encode())) + suffix


def engine_rate(text: str, syntaxes: list[str]) -> tuple[float, int]:
    """Best MB/s of three runs of the engine alone, and the number of occurrences found."""
    seconds, count = min(
        _nativeformat._time_detection([text], syntaxes, **UNLIMITED) for _ in range(3)
    )
    return len(text.encode()) / seconds / 1e6, count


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
    print(f"\n{'64 MiB text, engine alone':52} {'MB/s':>9} {'vs mix':>7} {'found':>9}")
    mix, count = engine_rate(realistic, [])
    print(f"{'realistic PO text mix, automatic':52} {mix:9.1f} {1:7.2f} {count:9d}")
    rate, count = engine_rate(realistic, ["c-printf"])
    print(f"{'realistic PO text mix, c-printf':52} {rate:9.1f} {rate / mix:7.2f} {count:9d}")
    slowest = float("inf")
    for is_targeted, (label, text, syntaxes) in [(True, case) for case in targeted] + [
        (False, case) for case in further
    ]:
        rate, count = engine_rate(text, syntaxes)
        if is_targeted:
            slowest = min(slowest, rate)
        print(f"{label:52} {rate:9.1f} {rate / mix:7.2f} {count:9d}")
    print(f"mix {mix:.0f} MB/s (target >= 100); slowest targeted hostile text at")
    print(f"{slowest / mix:.2f}x the mix (target >= 0.33)")


def doubling_sizes(corpus_text: str) -> None:
    """Milliseconds per MB of each public entry point on 1, 2, 4 and 8 MB of catalogue text."""
    sizes = [1, 2, 4, 8]
    texts = {mb: fill(corpus_text, size=mb * 1024 * 1024) for mb in sizes}
    # Reform needs a text whose arguments keep one type throughout: catalogue strings reuse
    # "%1$s" and "%1$d" for different things, so their concatenation cannot be reformed.
    messages = {
        mb: fill("Copy %s of %d files to {dir}, %1$s. ", size=mb * 1024 * 1024) for mb in sizes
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
        per_mb = [best_of(3, lambda mb=mb, call=call: call(mb)) * 1e3 / mb for mb in sizes]
        cells = " ".join(f"{value:9.1f}" for value in per_mb)
        print(f"{label:24} {cells} {per_mb[-1] / per_mb[0]:12.2f}")


def main() -> None:
    strings = [
        text
        for path in sorted((corpus_folder() / "po").glob("*.po"))
        for text in catalogue_strings(path)
    ]
    per_catalogue_string(strings)
    corpus_text = "\n".join(strings) + "\n"
    hostile_texts(fill(corpus_text))
    doubling_sizes(corpus_text)


if __name__ == "__main__":
    main()
