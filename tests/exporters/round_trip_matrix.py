"""The round-trip matrix: documents read by every reader, written by every writer, read back by
the reader of the written format and compared unit by unit, allowing only what the README's
loss ledger says the written format cannot carry. Shared by the matrix test and by anyone who
wants the counts (`python round_trip_matrix.py` prints them)."""

from __future__ import annotations

import collections
import copy
import csv
import json
import re
import subprocess
import zipfile
from dataclasses import dataclass, field
from pathlib import Path

import html5lib
import openpyxl
import pytest

import pavix
from pavix.parse import write

WRITERS = ("po", "tmx", "xliff", "csv", "xlsx", "json_i18n", "html")
SUFFIX = {
    "po": "po",
    "tmx": "tmx",
    "xliff": "xlf",
    "csv": "csv",
    "xlsx": "xlsx",
    "json_i18n": "json",
    "html": "html",
}
# Readers of the corpus folders, and one file in how many of each peers folder is taken: every
# format is covered, the large folders are sampled so that the matrix runs in CI time.
PEER_FOLDERS = {
    "po": ("po", "*/*.po", 60),
    "xliff": ("xliff", "**/*.xlf*", 4),
    "csv": ("csv", "**/*.csv", 1),
    "xlsx": ("xlsx", "**/*.xlsx", 40),
    "json_i18n": ("json", "**/*.json", 2),
    "html": ("html", "**/*.htm*", 6),
    "docx": ("docx", "**/*.docx", 6),
    "pptx": ("pptx", "**/*.pptx", 8),
}
CORPUS_FOLDERS = {"po": "po", "tmx": "tmx", "xliff": "xliff"}
TEMPLATE = re.compile(r"\{\{.*?\}\}|\{%.*?%\}")
FIXTURES = Path(__file__).resolve().parents[1] / "data" / "native_writers"
# Small files that hold what the corpus lacks (TMX x-context keys).
CASES = Path(__file__).resolve().parents[1] / "data" / "round_trip"


def sample(corpus: Path) -> list[tuple[str, Path]]:
    """(reader, file) pairs: the writers' fixtures, the corpus and a sample of its peers."""
    fixtures = [*sorted(FIXTURES.iterdir()), *sorted(CASES.iterdir())]
    chosen = [("tmx" if p.suffix == ".tmx" else "xliff", p) for p in fixtures]
    for reader, folder in CORPUS_FOLDERS.items():
        chosen += [(reader, p) for p in sorted((corpus / folder).iterdir())]
    for reader, (folder, pattern, step) in PEER_FOLDERS.items():
        files = sorted((corpus / "peers" / folder).glob(pattern))
        chosen += [(reader, p) for p in files[::step]]
    return chosen


def read(reader: str, path: Path):
    return getattr(pavix.parse, reader)(str(path))


def target_of(document, unit):
    """The text a single-target writer writes as the unit's translation."""
    locale = document.target_locale
    if locale is not None and locale in unit.targets:
        return unit.targets[locale].text
    if unit.target is not None:
        return unit.target
    if locale is None and len(unit.targets) == 1:
        return next(iter(unit.targets.values())).text
    return None


def status_of(document, unit) -> str:
    """The state of the translation a single-target writer writes: its target's for the
    locale, else the unit's own (readers that keep states per unit leave the target's
    unknown)."""
    locale = document.target_locale
    entry = unit.targets.get(locale) if locale is not None else None
    if entry is None and locale is None and len(unit.targets) == 1:
        entry = next(iter(unit.targets.values()))
    if entry is not None and entry.status.value != "unknown":
        return entry.status.value
    return unit.status.value


# What a format keeps of a state, as the ledger says: a mapping applied alike to what was
# written and to what was read back (so it must map each of its results to itself). A draft
# is never taken for a translated or approved state.
def state_kept(writer: str, status: str, translated: bool, catalogue: bool = False) -> str | None:
    if writer in ("json_i18n", "html"):
        return None  # no states
    if writer == "po":
        # translated, fuzzy (a draft or a rejected translation) or untranslated
        if status in ("draft", "rejected"):
            return "draft"
        return "translated" if translated else "new"
    if writer == "xliff":
        return status if translated else "new"  # a unit without a target is new
    if writer == "tmx" and catalogue:
        return "draft" if status == "draft" else "unknown"  # only fuzzy is marked
    return status  # TMX, CSV and XLSX keep every state


def _clashing_ids(ids) -> bool:
    """Whether one id is also the parent path of another: a nested JSON i18n file cannot hold
    both (its keys are paths split at "."), so it is refused and written flat instead."""
    parents = set()
    for unit_id in ids:
        parts = unit_id.split(".")
        parents.update(".".join(parts[:end]) for end in range(1, len(parts)))
    return not parents.isdisjoint(ids)


def context_of(unit) -> str | None:
    """A unit's context: a catalogue's msgctxt, else the context key of its first comment
    that has one (a TMX unit's x-context)."""
    context = unit.extensions.get("po_msgctxt")
    if context is not None:
        return context
    return next((c.context_key for c in unit.comments if c.context_key), None)


def plural_of(unit) -> tuple | None:
    """A unit's plural form: the plural text of its entry and the form's index."""
    if unit.plural is None:
        return None
    return (unit.plural.variant, unit.plural.extensions.get("gettext_index"))


# What a format keeps of contexts and plural forms, as the ledger says. PO keeps both (and
# gives a repeated message its unit id as msgctxt). TMX and XLIFF keep a catalogue's msgctxt
# and plural forms (written from a PO catalogue); TMX also keeps a unit's x-context key,
# XLIFF does not. CSV, XLSX, JSON i18n and HTML keep neither.
def context_kept(writer: str, unit, catalogue: bool) -> str | None:
    if writer == "po" or (writer == "tmx" and catalogue):
        return context_of(unit)
    if writer == "tmx":
        return next((c.context_key for c in unit.comments if c.context_key), None)
    if writer == "xliff" and catalogue:
        return unit.extensions.get("po_msgctxt")
    return None


def plural_kept(writer: str, unit, catalogue: bool) -> tuple | None:
    return plural_of(unit) if writer == "po" or (writer in ("tmx", "xliff") and catalogue) else None


def kept(
    writer: str, document, unit_id: str, unit, written, repeated: bool = False
) -> tuple | None:
    """What the ledger says `writer` keeps of a unit of `document`, in a form its reader gives
    back; None for a unit the format does not hold at all. `written` is the document that
    was written."""
    source = unit.source
    given = target_of(document, unit)
    target = given or None
    if writer == "html":
        # One text per unit, the translation where there is one (an empty one too); white
        # space is folded, and a text that is only a template expression is no unit.
        text = " ".join((source if given is None else given).split())
        return (text,) if TEMPLATE.sub("", text).strip() else None
    if writer == "json_i18n":
        return (target or source,) if (target or source) else None
    if writer == "po":
        if unit.extensions.get("xliff_restype") == "x-gettext-domain-header":
            return None  # it is the catalogue's header
        status = status_of(document, unit)
        if target is not None and not unit.extensions.get("xliff_state", "x-").startswith("x-"):
            status = "draft"  # a translator's unfinished XLIFF state is written fuzzy
        state = state_kept(writer, status, target is not None)
        context, plural = context_kept(writer, unit, True), plural_kept(writer, unit, True)
        if repeated:
            context = unit_id  # a repeated message is told apart by its unit id
        return (source, target, state, context, plural) if source else None
    if writer == "tmx":
        if written.target_locale is None and not written.target_locales:
            target = None  # a TMX variant needs a language
        elif (written.target_locale or "").lower() == (written.source_locale or "").lower():
            return None  # a translation into the source's own language is another source
    if writer in ("csv", "xlsx") and (source or "").strip() == "" and not target:
        return None  # a row without texts is no unit
    catalogue = written.extensions.get("input_format") == "po"
    state = state_kept(writer, status_of(document, unit), target is not None, catalogue)
    notes = tuple(c.context for c in unit.comments if c.context)
    if writer in ("csv", "xlsx"):
        notes = ("; ".join(notes),) if notes else ()  # one comment column
    extra = (unit_id,) if writer in ("xliff", "csv", "xlsx") else ()
    extra = (context_kept(writer, unit, catalogue), plural_kept(writer, unit, catalogue), *extra)
    if writer in ("tmx", "xliff") and written.extensions.get("input_format") == "po":
        # A catalogue keeps its own form: numbered entries, its comments as PO comments
        # (compared by the catalogue round-trip test).
        notes, extra = (), (context_kept(writer, unit, True), plural_kept(writer, unit, True))
    return (source, target, state, notes, *extra)


def units_kept(writer: str, document, written=None) -> collections.Counter:
    """The units of `document` as `writer` keeps them; `written` is the document that was
    written (the document itself, or the one a file was read from)."""
    from pavix.export_projection import prepare_export_document

    units = dict(prepare_export_document(document, resolve_placeholders=True).items)
    found: collections.Counter = collections.Counter()
    messages = {("", None)}  # the header's
    for unit_id, unit in units.items():
        message = (unit.source, context_of(unit))
        repeated = writer == "po" and unit.plural is None and message in messages
        messages.add(message)
        entry = kept(writer, document, unit_id, unit, written or document, repeated)
        if entry is not None:
            found[entry] += 1
    return found


def judge(writer: str, path: Path) -> None:
    """The outside validator of the written file; raises on a broken file."""
    if writer == "po":
        subprocess.run(["msgfmt", "-c", "-o", "/dev/null", str(path)], check=True)
    elif writer in ("tmx", "xliff"):
        subprocess.run(["xmllint", "--noout", str(path)], check=True, capture_output=True)
    elif writer == "csv":
        with open(path, newline="", encoding="utf-8") as handle:
            list(csv.reader(handle))
    elif writer == "xlsx":
        assert zipfile.is_zipfile(path)
        openpyxl.load_workbook(path).close()
    elif writer == "json_i18n":
        with open(path, encoding="utf-8") as handle:
            json.load(handle)
    else:
        with open(path, "rb") as handle:
            html5lib.parse(handle)


@dataclass
class Cell:
    files: int = 0
    units: int = 0
    agreeing: int = 0
    problems: list = field(default_factory=list)


def single_target(document) -> bool:
    return len(document.target_locales or ()) <= 1


def run_pair(reader: str, path: Path, writer: str, folder: Path, cell: Cell, document) -> None:
    output = folder / f"{path.stem}.{SUFFIX[writer]}"
    if writer == "json_i18n" and _clashing_ids(document.data):
        with pytest.raises(ValueError, match="nested=False"):
            write.json_i18n(document, str(output))
        write.json_i18n(document, str(output), nested=False)
    else:
        try:
            getattr(write, writer)(document, str(output))
        except ValueError as error:
            if writer != "tmx" or "set the document's target_locale" not in str(error):
                raise
            # A TMX variant needs a language: translations without one are refused, not
            # dropped; the file is written once the document names one.
            document = copy.copy(document)
            document.target_locale = "xx"
            getattr(write, writer)(document, str(output))
    judge(writer, output)
    back = read(writer, output)
    expected = units_kept(writer, document)
    found = units_kept(writer, back, written=document)
    cell.files += 1
    cell.units += sum(expected.values())
    agreeing = sum((expected & found).values())
    cell.agreeing += agreeing
    if agreeing != sum(expected.values()) or found != expected:
        missing = list((expected - found).items())[:2]
        extra = list((found - expected).items())[:2]
        cell.problems.append((path.name, missing, extra))


def run_matrix(corpus: Path, folder: Path) -> dict[tuple[str, str], Cell]:
    cells: dict[tuple[str, str], Cell] = collections.defaultdict(Cell)
    for number, (reader, path) in enumerate(sample(corpus)):
        try:
            document = read(reader, path)
        except Exception:  # noqa: BLE001 - files a reader refuses are the readers' tests' business
            continue
        if not document.data or not single_target(document):
            continue
        place = folder / str(number)
        place.mkdir()
        for writer in WRITERS:
            run_pair(reader, path, writer, place, cells[(reader, writer)], document)
    return cells


if __name__ == "__main__":
    import sys
    import tempfile

    from corpus_lookup import corpus_dir

    with tempfile.TemporaryDirectory() as temporary:
        result = run_matrix(corpus_dir(), Path(temporary))
    for (reader, writer), cell in sorted(result.items()):
        print(
            f"{reader:10} {writer:10} files {cell.files:4} units {cell.units:6} "
            f"agree {cell.agreeing:6} problems {len(cell.problems)}"
        )
        for problem in cell.problems[:2]:
            print("    ", str(problem)[:300])
    sys.exit(0)
