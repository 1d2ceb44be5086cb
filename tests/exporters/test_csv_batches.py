"""The CSV writer reads units in batches and resolves or literalizes the placeholders of a
unit with inline codes from its native record. Judged against the same writer on units that
carry no codes (the texts as they were before the placeholders were projected, or as the
placeholder module literalizes them), over more units than one batch and every column
layout, and by csv.reader. A unit source that fails to close publishes no file, from this
writer, the XLSX one or the JSON i18n one."""

from __future__ import annotations

import csv
import io
from functools import partial

import pytest

from pavix import placeholders
from pavix.data.structure import (
    BaseStructure,
    Comment,
    Data,
    StreamingStructure,
    TargetData,
)
from pavix.data.structure import TranslationStatus as Status
from pavix.exporters import export_csv, export_json_i18n, export_xlsx

TEXTS = [
    "Hello %s",
    "{count} files in {folder}",
    "plain text, with a comma",
    '%(user)s said "hi"',
    "Line\nbreak {0}",
    "{{total}} left, $1 taken",
]
STATUSES = [Status.UNKNOWN, Status.TRANSLATED, Status.NEW, Status.REVIEWED, Status.DRAFT]
UNITS = 1300  # more than two batches


def plain_unit(index: int) -> Data:
    """Units whose statuses, comments and target entries (missing, without text) vary."""
    source = TEXTS[index % len(TEXTS)]
    targets = {}
    if index % 4:
        text = None if index % 7 == 0 else f"DE {source}"
        targets["de"] = TargetData(text, status=STATUSES[(index // 2) % 5])
    if index % 3:
        targets["fr"] = TargetData(f"FR {{name}}: {TEXTS[index % 6]}", status=STATUSES[index % 5])
    comments = [Comment(f"n{index}"), Comment(""), Comment("x, y")] if index % 6 == 0 else []
    return Data(
        source,
        # A legacy target beside entries would be a second translation of their locales.
        target=f"T {source}" if index % 5 == 0 and not targets else None,
        status=STATUSES[(index // 3) % 5],
        targets=targets,
        comments=comments,
    )


def without_codes(unit: Data) -> Data:
    """The unit's texts, statuses and comments, with no inline codes."""
    targets = {
        locale: TargetData(entry.text, status=entry.status, comments=entry.comments)
        for locale, entry in unit.targets.items()
    }
    return Data(
        unit.source, target=unit.target, status=unit.status, targets=targets, comments=unit.comments
    )


def document(units: dict[str, Data], target_locale: str | None) -> BaseStructure:
    return BaseStructure(
        source_locale="en", target_locale=target_locale, target_locales=("de", "fr"), data=units
    )


PLAIN = {f"u{index}": plain_unit(index) for index in range(UNITS)}
PROJECTED = {key: placeholders.project_data(unit) for key, unit in PLAIN.items()}
LITERAL = {
    key: without_codes(placeholders.literalize_data(unit)) for key, unit in PROJECTED.items()
}

LAYOUTS = [
    {},
    {"header_style": "locale"},
    {"column_order": ("status", "comment", "fr", "de", "target", "source", "id", "other")},
    {"target_column_name": "translation", "include_comment": False},
]


def test_units_carry_codes_in_their_sources_and_targets():
    assert sum(unit.tags is not None for unit in PROJECTED.values()) > UNITS // 2
    assert any(
        unit.tags is None and any(entry.tags is not None for entry in unit.targets.values())
        for unit in PROJECTED.values()
    )


@pytest.mark.parametrize("options", LAYOUTS)
@pytest.mark.parametrize("target_locale", [None, "de"])
@pytest.mark.parametrize(
    ("resolve", "expected_units"), [(True, PLAIN), (False, LITERAL)], ids=["resolved", "literal"]
)
def test_projected_units_are_written_as_their_texts(
    tmp_path, target_locale, options, resolve, expected_units
):
    written, expected = tmp_path / "written.csv", tmp_path / "expected.csv"
    if target_locale is None and ("target" in options.get("column_order", ()) or len(options) == 2):
        # One column for the translation of a document of two locales that selects neither:
        # a unit holding both is refused rather than written without one.
        with pytest.raises(ValueError, match='holds translations for "de" and "fr"'):
            export_csv(document(PROJECTED, None), written, **options)
        assert not written.exists()
        return
    export_csv(document(PROJECTED, target_locale), written, resolve_placeholders=resolve, **options)
    export_csv(document(expected_units, target_locale), expected, **options)
    assert written.read_bytes() == expected.read_bytes()
    rows = list(csv.reader(io.StringIO(written.read_text(encoding="utf-8"), newline="")))
    assert len(rows) == UNITS + 1
    sources = [row[rows[0].index("source")] for row in rows[1:]] if "source" in rows[0] else []
    assert sources in ([], [unit.source for unit in expected_units.values()])


def unresolvable(index: int) -> Data:
    unit = placeholders.project_data(Data("Hello %s"))
    unit.source = "Hello {PAVIX_P9}"  # a token its codes do not hold
    return unit


class Items:
    """A unit stream that breaks at `break_at`, and counts its closings."""

    def __init__(self, pairs, break_at=None):
        self._pairs = list(pairs)
        self._next = 0
        self._break_at = break_at
        self.closed = 0
        self.close_error = False

    def __iter__(self):
        return self

    def __next__(self):
        if self._next == self._break_at:
            raise RuntimeError("stream broke")
        if self._next == len(self._pairs):
            raise StopIteration
        self._next += 1
        return self._pairs[self._next - 1]

    def close(self):
        self.closed += 1
        if self.close_error:
            raise OSError("cannot close the source")


NOT_A_UNIT = "not a unit"


@pytest.mark.parametrize(
    ("bad", "break_at", "error", "match"),
    [
        ({700: NOT_A_UNIT}, None, TypeError, "pavix.data.structure.Data"),
        ({1100: unresolvable}, None, ValueError, 'unit "u1100", source'),
        # The earlier unit's failure wins, though the later one is read first in its batch.
        ({600: unresolvable, 650: NOT_A_UNIT}, None, ValueError, 'unit "u600"'),
        ({600: NOT_A_UNIT, 650: unresolvable}, None, TypeError, "pavix.data.structure.Data"),
        # A failure in an earlier batch comes first, whatever the later ones hold.
        ({100: unresolvable, 700: NOT_A_UNIT}, None, ValueError, 'unit "u100"'),
        ({100: unresolvable, 1200: NOT_A_UNIT}, None, ValueError, 'unit "u100"'),
        ({520: unresolvable}, 1100, ValueError, 'unit "u520"'),
        ({800: unresolvable}, 900, ValueError, 'unit "u800"'),
        ({}, 900, RuntimeError, "stream broke"),
    ],
)
def test_a_failing_unit_in_a_later_batch_publishes_nothing(tmp_path, bad, break_at, error, match):
    pairs = []
    for index in range(UNITS):
        unit = bad.get(index, PROJECTED[f"u{index}"])
        pairs.append((f"u{index}", unit(index) if callable(unit) else unit))
    items = Items(pairs, break_at)
    target = tmp_path / "out.csv"
    target.write_bytes(b"old")
    streamed = StreamingStructure(source_locale="en", target_locale="de", items=items)
    with pytest.raises(error, match=match):
        export_csv(streamed, target)
    assert target.read_bytes() == b"old"
    assert [path.name for path in tmp_path.iterdir()] == ["out.csv"]
    assert items.closed >= 1


@pytest.mark.parametrize(
    ("write", "name"),
    [
        (export_csv, "out.csv"),
        (partial(export_json_i18n, nested=False), "out.json"),
        (partial(export_json_i18n, nested=True), "out.json"),
        (export_xlsx, "out.xlsx"),
    ],
    ids=["csv", "json-i18n-flat", "json-i18n-nested", "xlsx"],
)
def test_a_source_that_fails_to_close_publishes_nothing(tmp_path, write, name):
    items = Items([(key, PROJECTED[key]) for key in list(PROJECTED)[:600]])
    items.close_error = True
    target = tmp_path / name
    target.write_bytes(b"old")
    with pytest.raises(OSError, match="cannot close the source"):
        write(StreamingStructure(source_locale="en", target_locale="de", items=items), target)
    assert target.read_bytes() == b"old"
    assert [path.name for path in tmp_path.iterdir()] == [name]
