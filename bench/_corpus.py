"""Where the shared corpus of real-world translation files is (po/, tmx/, xliff/).

The corpus sits beside the repository as ``../shared/corpus``; a worktree placed deeper
finds it by looking upwards. ``PAVIX_CORPUS`` names another place.
"""

import os
from pathlib import Path

ENVIRONMENT_VARIABLE = "PAVIX_CORPUS"


def corpus_dir(start: Path | None = None) -> Path:
    """The corpus folder; FileNotFoundError when there is none."""
    named = os.environ.get(ENVIRONMENT_VARIABLE)
    if named:
        path = Path(named)
        if not path.is_dir():
            raise FileNotFoundError(f"{ENVIRONMENT_VARIABLE} names no folder: {path}")
        return path
    here = (start or Path(__file__)).resolve()
    for folder in here.parents:
        candidate = folder / "shared" / "corpus"
        if candidate.is_dir():
            return candidate
    raise FileNotFoundError(
        f"no shared/corpus folder above {here}; set {ENVIRONMENT_VARIABLE} to the corpus"
    )


def corpus_pairs() -> list[tuple[str, str | None]]:
    """(source, target) of every msgid and msgstr of the PO corpus, distinct sources."""
    import polib

    pairs: dict[str, str | None] = {}
    for path in sorted((corpus_dir() / "po").glob("*.po")):
        for entry in polib.pofile(str(path)):
            if entry.msgid:
                pairs.setdefault(entry.msgid, entry.msgstr or None)
            if entry.msgstr:
                pairs.setdefault(entry.msgstr, entry.msgid)
    return list(pairs.items())


def variant(text: str, number: int) -> str:
    """The text with one word left out (the word chosen by `number`)."""
    words = text.split(" ")
    if len(words) < 2:
        return f"{text} ({number})"
    del words[number % len(words)]
    return " ".join(words)
