"""An XLIFF unit left as it was read is written back byte for byte on every road of
regeneration (read or streamed, blocking or awaited, through the document's own regen, with
the caller's locale), segmented or not, an empty target or a target holding a comment
included: every XLIFF 1.x file of the corpus and a file of segmented units. Only the unit
given a translation is judged against its segments; an edit of one unit leaves every other
unit as it stood (judged by lxml), and the edited one gets its segments or is refused."""

from __future__ import annotations

import asyncio
from pathlib import Path

import pytest
from lxml import etree

import pavix.parse
import pavix.parse.write.regen as regen
import pavix.stream

XLIFF_NS = "urn:oasis:names:tc:xliff:document:1.2"
ONE = '<mrk mtype="seg" mid="1">Press OK.</mrk>'
TWO = '<mrk mtype="seg" mid="1">One.</mrk> <mrk mtype="seg" mid="2">Two.</mrk>'
TWO_TRANSLATED = '<mrk mtype="seg" mid="1">Satu.</mrk> <mrk mtype="seg" mid="2">Dua.</mrk>'

# unit id: (source, seg-source or None, target element or "" for none)
UNITS = {
    "plain": ("Hello", None, "<target>Halo</target>"),
    "plain, empty target": ("Bye", None, "<target/>"),
    "one segment, empty target": ("Press OK.", ONE, "<target/>"),
    "two segments, empty target": ("One. Two.", TWO, "<target></target>"),
    "two segments, no target": ("One. Two.", TWO, ""),
    "one segment, translated": (
        "Press OK.",
        ONE,
        '<target><mrk mtype="seg" mid="1">Tekan OK.</mrk></target>',
    ),
    "two segments, translated": ("One. Two.", TWO, f"<target>{TWO_TRANSLATED}</target>"),
    "two segments, a comment and an instruction in the target": (
        "One. Two.",
        TWO,
        f"<target><!-- checked --><?review ok?>{TWO_TRANSLATED}</target>",
    ),
}


def _segmented_file() -> str:
    units = []
    for unit_id, (source, seg_source, target) in UNITS.items():
        segmented = f"<seg-source>{seg_source}</seg-source>" if seg_source else ""
        units.append(
            f'      <trans-unit id="{unit_id}">\n        <source>{source}</source>{segmented}'
            f"\n        {target}\n      </trans-unit>\n"
        )
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        f'<xliff xmlns="{XLIFF_NS}" version="1.2">\n'
        '  <file original="ui" source-language="en" target-language="id" datatype="plaintext">\n'
        "    <body>\n" + "".join(units) + "    </body>\n  </file>\n</xliff>\n"
    )


def _locale(path: Path) -> str | None:
    return pavix.parse.xliff(str(path), progress=False).target_locale


ROADS = {
    "read": lambda path, out: regen.xliff(pavix.parse.xliff(str(path), progress=False), path, out),
    "streamed": lambda path, out: regen.xliff(pavix.stream.xliff(str(path)), path, out),
    "awaited": lambda path, out: asyncio.run(
        regen.xliff_async(pavix.parse.xliff(str(path), progress=False), path, out)
    ),
    "the document's regen": lambda path, out: pavix.parse.xliff(
        str(path), progress=False
    ).regen.xliff(path, out),
    "the caller's locale": lambda path, out: regen.xliff(
        pavix.parse.xliff(str(path), progress=False), path, out, target_locale=_locale(path)
    ),
}


def _is_xliff_1(path: Path) -> bool:
    try:
        root = etree.parse(str(path)).getroot()
    except etree.XMLSyntaxError:
        return False
    return root.get("version", "").startswith("1") and "2.0" not in (
        etree.QName(root).namespace or ""
    )


def _corpus_files(corpus: Path) -> list[Path]:
    files = [
        path
        for group in ("xliff", "peers/xliff")
        for path in sorted((corpus / group).rglob("*"))
        if path.is_file() and _is_xliff_1(path)
    ]
    return files


@pytest.mark.parametrize("road", ROADS)
def test_untouched_files_come_back_byte_for_byte(corpus, tmp_path, road):
    segmented = tmp_path / "segmented.xlf"
    segmented.write_text(_segmented_file(), encoding="utf-8")
    files = [segmented, *_corpus_files(corpus)]
    assert len(files) > 60
    output = tmp_path / "out.xlf"
    for path in files:
        ROADS[road](path, output)
        assert output.read_bytes() == path.read_bytes(), path


def _units(path: Path) -> dict[str, bytes]:
    root = etree.parse(str(path)).getroot()
    return {
        unit.get("id"): etree.tostring(unit, with_tail=False)
        for unit in root.iter(f"{{{XLIFF_NS}}}trans-unit")
    }


def _segments(path: Path, unit_id: str) -> list[tuple[str | None, str]] | None:
    """The (mid, text) of each segment marker of the unit's target; None for a target
    without markers."""
    root = etree.parse(str(path)).getroot()
    target = root.find(f".//{{*}}trans-unit[@id='{unit_id}']/{{*}}target")
    markers = target.findall(".//{*}mrk[@mtype='seg']")
    if not markers:
        return None
    return [(marker.get("mid"), "".join(marker.itertext())) for marker in markers]


def _target_text(path: Path, unit_id: str) -> str:
    root = etree.parse(str(path)).getroot()
    target = root.find(f".//{{*}}trans-unit[@id='{unit_id}']/{{*}}target")
    return "".join(target.itertext())


# unit id: (its new translation, what lxml reads in its target: the text of a target without
# markers, the segments, or the refusal's words)
EDITS = {
    "plain": ("Hai", "Hai"),
    "plain, empty target": ("Dadah", "Dadah"),
    "one segment, empty target": ("Tekan OK.", [("1", "Tekan OK.")]),
    "two segments, empty target": ("Satu. Dua.", "names none of the 2 segments"),
    "two segments, no target": ("Satu. Dua.", "names none of the 2 segments"),
    "one segment, translated": ("Tekan saja.", [("1", "Tekan saja.")]),
    "two segments, translated": (None, [("1", "Satu!"), ("2", "Dua.")]),
    "two segments, a comment and an instruction in the target": (
        None,
        [("1", "Satu!"), ("2", "Dua.")],
    ),
}


@pytest.mark.parametrize("edited", EDITS)
def test_an_edit_is_judged_alone(tmp_path, edited):
    original, output = tmp_path / "in.xlf", tmp_path / "out.xlf"
    original.write_text(_segmented_file(), encoding="utf-8")
    document = pavix.parse.xliff(str(original))
    translation, expected = EDITS[edited]
    unit = document.data[edited]
    # None: an edit within the target's segments.
    unit.target = translation if translation is not None else unit.target.replace("Satu.", "Satu!")
    if isinstance(expected, str) and expected.startswith("names none"):
        with pytest.raises(ValueError, match=expected) as refused:
            regen.xliff(document, original, output)
        assert f"'{edited}'" in str(refused.value) and str(original) in str(refused.value)
        assert not output.exists()
        return
    regen.xliff(document, original, output)
    before, after = _units(original), _units(output)
    assert list(after) == list(before)
    assert {k: v for k, v in after.items() if k != edited} == {
        k: v for k, v in before.items() if k != edited
    }
    if isinstance(expected, list):
        assert _segments(output, edited) == expected
    else:
        assert _segments(output, edited) is None and _target_text(output, edited) == expected
