"""A code's data in written XLIFF and TMX is its original markup, never the text it encloses:
every XLIFF file of the corpora and a few with containers (g, mrk, pc, sub) written by
write.xliff reads, by translate-toolkit, as the original reads, each text once; written by
write.tmx, translate-toolkit reads it unit for unit and the text outside its codes (lxml) is
the original's."""

import re
from collections import Counter
from pathlib import Path

import pytest
from lxml import etree
from translate.storage import tmx as tt_tmx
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


# Containers of XLIFF 2.0, where translate-toolkit does not read: pc with and without an id,
# mrk, and a code of its own kind beside them.
CONTAINERS_20 = (
    '<?xml version="1.0" encoding="UTF-8"?>\n<xliff xmlns="urn:oasis:names:tc:xliff:document:2.0"'
    ' version="2.0" srcLang="en" trgLang="fr"><file id="f">'
    '<unit id="pc"><segment><source>Press <pc id="1">OK</pc> now</source>'
    '<target>Appuyez <pc id="1">OK</pc> maintenant</target></segment></unit>'
    '<unit id="nested"><segment><source><pc id="1">a <pc id="2">b</pc> c</pc>'
    '<ph id="3"/></source></segment></unit>'
    '<unit id="mrk"><segment><source><mrk id="m1" type="term">One</mrk> two</source>'
    '<target><mrk id="m1" type="term">Un</mrk> deux</target></segment></unit>'
    "</file></xliff>\n"
)
# Containers without an id (a mrk, a sub outside any code) and a sub inside a code, whose
# text is that code's own.
UNNAMED = _file(
    '<trans-unit id="mrk"><source><mrk mtype="term">One</mrk> two '
    '<mrk mtype="protected">three</mrk></source>'
    '<target><mrk mtype="term">Un</mrk> deux</target></trans-unit>'
    '<trans-unit id="sub"><source>See <ph id="1">&lt;a title="<sub>Home</sub>"&gt;</ph>here'
    "</source></trans-unit>"
    '<trans-unit id="bare-sub"><source>A <sub>inner</sub> B</source></trans-unit>'
)
# The elements whose content is native code; every other element encloses segment text.
CODE_ELEMENTS = {"bpt", "bx", "cp", "ec", "em", "ept", "ex", "it", "ph", "sc", "sm", "ut", "x"}


def _outside_codes(element) -> str:
    """The text of a segment outside its code elements, white space runs as one space: what
    a translator translates, whichever container (g, mrk, pc, sub, TMX's hi) holds it."""

    def walk(node) -> str:
        text = node.text or ""
        for child in node:
            if isinstance(child.tag, str) and etree.QName(child).localname not in CODE_ELEMENTS:
                text += walk(child)
            text += child.tail or ""
        return text

    return re.sub(r"\s+", " ", walk(element)).strip()


def _code_data(element) -> tuple[str, ...]:
    """The data of a segment's code elements in order, each its whole text (a sub's too),
    white space runs as one space; codes without data (the empty codes a container becomes)
    are left out."""

    def walk(node):
        for child in node:
            if not isinstance(child.tag, str):
                continue
            if etree.QName(child).localname in CODE_ELEMENTS:
                yield re.sub(r"\s+", " ", "".join(child.itertext())).strip()
            else:
                yield from walk(child)

    return tuple(data for data in walk(element) if data)


def _markup_only(data: str) -> bool:
    """Whether code data is tags alone, without a character of text between them."""
    return re.fullmatch(r"(<[^<>]*>)*", data) is not None


def _codes_keep_their_data(original: Path, written: Path) -> list:
    """Where the written file's codes part from the original's, unit by unit (nothing when
    they agree): each code of the original keeps its data, in order, and a code the writer
    made of a container holds markup alone, never the text the container enclosed."""
    differences = []
    pairs = zip(
        _segments(original, _code_data, list), _segments(written, _code_data, list), strict=True
    )
    for original_pair, written_pair in pairs:
        for kept, made in zip(original_pair, written_pair, strict=True):
            left = list(kept or ())
            for data in made or ():
                if left and data == left[0]:
                    left.pop(0)
                elif not _markup_only(data):
                    differences.append((original_pair, written_pair))
            if left:
                differences.append((original_pair, written_pair))
    return differences


def _segments(path: Path, read=_outside_codes, gather=Counter):
    """``read`` (by default the text outside codes) of the (source, target) of every XLIFF
    unit or segment, or TMX unit (the first variant in the header's language is the source,
    the next variant the target), parsed with lxml; gathered as a Counter, or in order by
    ``list``."""
    root = etree.parse(str(path)).getroot()
    if etree.QName(root).localname == "tmx":
        source_language = root.find("header").get("srclang")
        pairs = []
        for tu in root.iter("tu"):
            variants = [
                (tuv.get("{http://www.w3.org/XML/1998/namespace}lang"), tuv.find("seg"))
                for tuv in tu.iter("tuv")
            ]
            source = next((seg for lang, seg in variants if lang == source_language), None)
            target = next((seg for lang, seg in variants if seg is not source), None)
            pairs.append(
                (None if source is None else read(source), None if target is None else read(target))
            )
        return gather(pairs)
    pairs = []
    for unit in root.iter("{*}trans-unit", "{*}segment"):
        source, target = unit.find("{*}source"), unit.find("{*}target")
        pairs.append((read(source), None if target is None else read(target)))
    return gather(pairs)


def _translate_toolkit_units(path: Path) -> int:
    """How many units translate-toolkit reads from a written file: it accepts the file."""
    storage = tt_tmx.tmxfile if path.suffix == ".tmx" else tt_xliff.xlifffile
    return len(storage.parsefile(str(path)).units)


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


def _read_corpus_xliff(corpus):
    """(path, document) of every corpus XLIFF file the reader takes."""
    for original in _corpus_xliff(corpus):
        try:
            yield original, pavix.parse.xliff(str(original))
        except ValueError:
            continue  # not a file the reader takes


def test_every_corpus_file_reads_back_as_its_original(corpus, tmp_path):
    checked = 0
    for original, document in _read_corpus_xliff(corpus):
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


@pytest.mark.parametrize("writer", [write.xliff, write.tmx], ids=["xliff", "tmx"])
@pytest.mark.parametrize(
    "text", [CONTAINERS, CONTAINERS_20, UNNAMED], ids=["xliff-1.2", "xliff-2.0", "unnamed"]
)
def test_container_text_stays_text_on_every_writer(tmp_path, writer, text):
    original = tmp_path / "in.xlf"
    original.write_text(text, encoding="utf-8")
    written = tmp_path / ("out.tmx" if writer is write.tmx else "out.xlf")
    writer(pavix.parse.xliff(str(original)), written)
    assert _segments(written) == _segments(original)
    # The codes hold their own data and nothing of the text their containers enclosed.
    assert len(_segments(written, gather=list)) == len(_segments(original, gather=list))
    assert _codes_keep_their_data(original, written) == []
    assert _translate_toolkit_units(written) == sum(_segments(original).values())
    if writer is write.tmx:
        # Each pair of codes shares its number, as TMX pairs bpt and ept.
        tree = etree.parse(str(written))
        for seg in tree.iter("seg"):
            assert sorted(b.get("i") for b in seg.iter("bpt")) == sorted(
                e.get("i") for e in seg.iter("ept")
            )


def test_every_corpus_file_written_as_tmx_keeps_its_text_outside_codes(corpus, tmp_path):
    checked = 0
    for original, document in _read_corpus_xliff(corpus):
        written = tmp_path / (original.stem + ".tmx")
        try:
            write.tmx(document, written)
        except ValueError as error:
            # Targets of a file that names no target language: refused, saying so.
            assert "has no locale to be written under" in str(error), original.name
            assert not any(unit.targets for unit in document.data.values()), original.name
            continue
        assert not _segments(original) - _segments(written), original.name
        assert _translate_toolkit_units(written) == sum(_segments(written).values())
        checked += 1
    assert checked >= 60
