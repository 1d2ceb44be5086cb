"""Placeholder detection throughput: realistic catalogue text against hostile patterns.

Every text is 64 MiB, the default input limit. The occurrence, size and nesting limits are
lifted so each run scans the whole text instead of stopping at the first limit error. The
target: every hostile pattern within 3x of the realistic mix, and the mix at 100 MB/s or more.
"""

import ast
import time
from pathlib import Path

from pavix import _nativeformat

CORPUS = Path("/work/shared/corpus/po")
SIZE = 64 * 1024 * 1024
UNLIMITED = {"max_occurrences": 1 << 40, "max_placeholder_bytes": 1 << 40, "max_nesting": 1 << 40}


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


def fill(unit: str, prefix: str = "", suffix: str = "") -> str:
    """`unit` repeated to 64 MiB of UTF-8 between `prefix` and `suffix`."""
    room = SIZE - len(prefix.encode()) - len(suffix.encode())
    unit_bytes = len(unit.encode())
    text = prefix + unit * (room // unit_bytes) + suffix
    return text


def measure(text: str, syntaxes: list[str]) -> tuple[float, int]:
    """Best MB/s of three runs, and the number of occurrences found."""
    size = len(text.encode())
    best = float("inf")
    count = 0
    for _ in range(3):
        start = time.perf_counter()
        count = _nativeformat._detect_count(text, syntaxes, **UNLIMITED)
        best = min(best, time.perf_counter() - start)
    return size / best / 1e6, count


def main() -> None:
    entries = [text for path in sorted(CORPUS.glob("*.po")) for text in catalogue_strings(path)]
    realistic = fill("\n".join(entries) + "\n")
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
    ]
    print(f"{'text':52} {'MB/s':>9} {'vs mix':>7} {'found':>9}")
    mix, count = measure(realistic, [])
    print(f"{'realistic PO text mix, automatic':52} {mix:9.1f} {1:7.2f} {count:9d}")
    rate, count = measure(realistic, ["c-printf"])
    print(f"{'realistic PO text mix, c-printf':52} {rate:9.1f} {rate / mix:7.2f} {count:9d}")
    slowest = float("inf")
    for is_targeted, (label, text, syntaxes) in [(True, case) for case in targeted] + [
        (False, case) for case in further
    ]:
        rate, count = measure(text, syntaxes)
        if is_targeted:
            slowest = min(slowest, rate)
        print(f"{label:52} {rate:9.1f} {rate / mix:7.2f} {count:9d}")
    print(f"mix {mix:.0f} MB/s (target >= 100); slowest targeted hostile text at")
    print(f"{slowest / mix:.2f}x the mix (target >= 0.33)")


if __name__ == "__main__":
    main()
