"""A state a tool defines for itself ("x-" and a name, which XLIFF 1.2 allows) says more than
any status: the unit is read as unknown and keeps the state, and the XLIFF and TMX writers
and the review sheets write it again, on the roads of a document read and of a stream, as
long as nobody set the unit's status since. Judged by lxml and translate-toolkit reading the
files written, and by the csv module reading the sheet."""

from __future__ import annotations

import csv

import pytest
from lxml import etree
from translate.storage.xliff import xlifffile

import pavix
from pavix.data.structure import TranslationStatus

XLIFF = "urn:oasis:names:tc:xliff:document:1.2"
# (unit id, the target state as the tool wrote it, with inline codes)
UNITS = [
    ("plain", "x-Checked-By-Vendor", False),
    ("coded", "x-pending", True),
    ("needs", "needs-review-l10n", False),
]


def tool_file(path) -> None:
    units = []
    for unit_id, state, coded in UNITS:
        source = f'Open <g id="1">{unit_id}</g> now' if coded else f"Open {unit_id}"
        target = f'Ouvrir <g id="1">{unit_id}</g>' if coded else f"Ouvrir {unit_id}"
        units.append(
            f'<trans-unit id="{unit_id}"><source>{source}</source>'
            f'<target state="{state}">{target}</target></trans-unit>'
        )
    path.write_text(
        '<?xml version="1.0" encoding="UTF-8"?>'
        f'<xliff xmlns="{XLIFF}" version="1.2"><file original="a" datatype="plaintext" '
        f'source-language="en" target-language="fr"><body>{"".join(units)}</body></file></xliff>',
        encoding="utf-8",
    )


def xliff_states(path) -> dict[str, str]:
    return {
        unit.get("id"): unit.find(f"{{{XLIFF}}}target").get("state")
        for unit in etree.parse(str(path)).iter(f"{{{XLIFF}}}trans-unit")
    }


def toolkit_states(path) -> dict[str, int]:
    """translate-toolkit's workflow state of each unit, by its id within its file."""
    store = xlifffile.parsestring(path.read_bytes())
    return {unit.getid().rpartition("\x04")[2]: unit.get_state_n() for unit in store.units}


def tmx_states(path) -> dict[str, list[str]]:
    return {
        unit.get("tuid"): [p.text for p in unit.iter("prop") if p.get("type") == "x-xliff-state"]
        for unit in etree.parse(str(path)).iter("tu")
    }


READS = {"parse": pavix.parse.xliff, "stream": pavix.stream.xliff}


@pytest.mark.parametrize("read", READS)
def test_a_tools_own_state_is_read_as_unknown_and_kept(tmp_path, read):
    tool = tmp_path / "tool.xlf"
    tool_file(tool)
    document = READS[read](str(tool))
    units = dict(document.data.items() if read == "parse" else document.items)
    for unit_id, state, _ in UNITS[:2]:
        assert units[unit_id].status is TranslationStatus.UNKNOWN
        assert units[unit_id].extensions["xliff_state"] == state


@pytest.mark.parametrize("read", READS)
def test_the_xliff_writer_writes_it_again(tmp_path, read):
    tool, again = tmp_path / "tool.xlf", tmp_path / "again.xlf"
    tool_file(tool)
    pavix.parse.write.xliff(READS[read](str(tool)), str(again))
    assert xliff_states(again) == {unit_id: state for unit_id, state, _ in UNITS}
    assert toolkit_states(again) == toolkit_states(tool)


@pytest.mark.parametrize("read", READS)
def test_tmx_carries_it_to_the_next_xliff(tmp_path, read):
    tool, tmx, again = tmp_path / "tool.xlf", tmp_path / "tool.tmx", tmp_path / "again.xlf"
    tool_file(tool)
    pavix.parse.write.tmx(READS[read](str(tool)), str(tmx))
    assert tmx_states(tmx) == {unit_id: [state] for unit_id, state, _ in UNITS}
    pavix.parse.write.xliff(pavix.parse.tmx(str(tmx)), str(again))
    assert xliff_states(again) == {unit_id: state for unit_id, state, _ in UNITS}


@pytest.mark.parametrize("fmt", ["csv", "xlsx"])
def test_the_review_sheet_carries_it_to_the_next_xliff(tmp_path, fmt):
    tool, sheet, again = tmp_path / "tool.xlf", tmp_path / f"review.{fmt}", tmp_path / "again.xlf"
    tool_file(tool)
    getattr(pavix.parse.write, fmt)(pavix.parse.xliff(str(tool)), str(sheet))
    if fmt == "csv":
        with open(sheet, newline="", encoding="utf-8") as file:
            cells = {row["id"]: row["status"] for row in csv.DictReader(file)}
        assert cells == {unit_id: state for unit_id, state, _ in UNITS}
    pavix.parse.write.xliff(getattr(pavix.parse, fmt)(str(sheet)), str(again))
    assert xliff_states(again) == {unit_id: state for unit_id, state, _ in UNITS}


def test_a_status_set_since_replaces_it(tmp_path):
    tool, again, tmx = tmp_path / "tool.xlf", tmp_path / "again.xlf", tmp_path / "again.tmx"
    tool_file(tool)
    document = pavix.parse.xliff(str(tool))
    document.data["plain"].status = TranslationStatus.REVIEWED
    pavix.parse.write.xliff(document, str(again))
    pavix.parse.write.tmx(document, str(tmx))
    assert xliff_states(again)["plain"] == "x-reviewed"
    assert tmx_states(tmx)["plain"] == []
    assert pavix.parse.xliff(str(again)).data["plain"].status is TranslationStatus.REVIEWED
