"""A code's data in written XLIFF is its original markup, never the text it encloses: every
XLIFF file of the corpora and a few with containers (g, mrk) written by write.xliff reads,
by translate-toolkit, as the original reads, each text once."""

import re
from collections import Counter
from pathlib import Path

from lxml import etree
from translate.storage import xliff as tt_xliff

import pavix.parse
from pavix.parse import write

XLIFF_NS = "urn:oasis:names:tc:xliff:document:1.2"


def _file(body: str) -> str:
    return (
        f'<?xml version="1.0" encoding="UTF-8"?>\n<xliff version="1.2" xmlns="{XLIFF_NS}">'
        '<file original="f" source-language="en" target-language="fr" datatype="plaintext">'
        f"<body>{body}</body></file></xliff>\n"
    )


CONTAINERS = _file(
    '<trans-unit id="g"><source>Press <g id="1">OK</g> now</source>'
    '<target>Appuyez <g id="1">OK</g> maintenant</target></trans-unit>'
    '<trans-unit id="nested"><source><g id="1">a <g id="2">b</g> c</g></source></trans-unit>'
    '<trans-unit id="mrk"><source><mrk mtype="seg" mid="1">One <x id="3"/>two</mrk> '
    '<mrk mtype="seg" mid="2">three</mrk></source></trans-unit>'
    '<trans-unit id="codes"><source>A <bpt id="1">&lt;b&gt;</bpt>b<ept id="1">&lt;/b&gt;</ept>'
    ' <ph id="2">{0}</ph> <bx id="3"/>c<ex id="3"/></source></trans-unit>'
)
# What translate-toolkit reads of CONTAINERS: each text once, code elements' markup as text.
CONTAINER_TEXTS = [
    ("Press OK now", "Appuyez OK maintenant"),
    ("a b c", None),
    ("One two three", None),
    ("A <b>b</b> {0} c", None),
]


def _texts(path: Path) -> list[tuple[str, str | None]]:
    """translate-toolkit's (source, target) of each unit, white space runs as one space (it
    folds them where a unit does not preserve them)."""

    def folded(text):
        return None if text is None else re.sub(r"\s+", " ", str(text)).strip()

    units = tt_xliff.xlifffile.parsefile(str(path)).units
    return [(folded(unit.source), folded(unit.target)) for unit in units]


def _corpus_xliff(corpus) -> list[Path]:
    folders = [corpus / "xliff", corpus / "peers" / "xliff"]
    return sorted(path for folder in folders for path in folder.rglob("*") if path.is_file())


def test_containers_are_written_as_empty_codes(tmp_path):
    original, written = tmp_path / "in.xlf", tmp_path / "out.xlf"
    original.write_text(CONTAINERS, encoding="utf-8")
    write.xliff(pavix.parse.xliff(str(original)), written)
    assert _texts(written) == _texts(original) == CONTAINER_TEXTS
    tree = etree.parse(str(written))
    for code in tree.iter(f"{{{XLIFF_NS}}}bx", f"{{{XLIFF_NS}}}ex", f"{{{XLIFF_NS}}}x"):
        assert code.text is None and len(code) == 0
        # Only bx and ex pair by rid.
        assert etree.QName(code).localname != "x" or "rid" not in code.attrib
    codes = {etree.QName(c).localname: c.text for c in tree.iter(f"{{{XLIFF_NS}}}bpt", "{*}ph")}
    assert codes == {"bpt": "<b>", "ph": "{0}"}


def test_every_corpus_file_reads_back_as_its_original(corpus, tmp_path):
    checked = 0
    for original in _corpus_xliff(corpus):
        try:
            document = pavix.parse.xliff(str(original))
        except ValueError:
            continue  # not a file the reader takes
        written = tmp_path / original.name
        write.xliff(document, written)
        if etree.parse(str(original)).getroot().get("version", "").startswith("2"):
            # translate-toolkit reads XLIFF 1.x only: the original as pavix reads it, its
            # codes' tokens left out.
            def plain(text):
                return None if text is None else re.sub(r"\{PAVIX_P\d+\}", "", text)

            expected = Counter(
                (plain(unit.source), plain(unit.target)) for unit in document.data.values()
            )
        else:
            # Plural groups are read by translate-toolkit as one unit and written as one
            # unit per form: only the single units are compared.
            units = tt_xliff.xlifffile.parsefile(str(original)).units
            texts = _texts(original)
            expected = Counter(
                pair for unit, pair in zip(units, texts, strict=True) if not unit.hasplural()
            )
        found = Counter(_texts(written))
        assert not expected - found, original.name
        checked += 1
    assert checked >= 70
