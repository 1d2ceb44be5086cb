"""Real catalogues through convert_interchange: every catalogue of the shared corpus and every
compiled catalogue of the machine (turned back into PO with msgunfmt) goes PO -> XLIFF -> PO
and PO -> TMX -> PO; msgfmt -c must accept the result and msgcmp must find it equivalent to
the original both ways. For the corpus, polib must also read the same entries and header."""

import functools
import re
import shutil
import subprocess
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import polib
import pytest
from writer_documents import corpus_dir

from pavix import _nativeformat as native

CORPUS = corpus_dir()
CATALOGUES = sorted((CORPUS / "po").glob("*.po")) if CORPUS else []
FORMATS = [("xliff", ".xlf"), ("tmx", ".tmx")]
NO_LOCALE = "its target has no locale to be written under"


def run(*args):
    return subprocess.run(args, capture_output=True, text=True, check=False)


XML_FORBIDDEN = re.compile("[\x00-\x08\x0b\x0c\x0e-\x1f\ufffe\uffff]")
PO_STRING = re.compile(r'"((?:[^"\\]|\\.)*)"')
PO_ESCAPE = re.compile(r"\\(x[0-9a-fA-F]+|[0-7]{1,3}|.)")
SIMPLE_ESCAPES = {"a": "\a", "b": "\b", "f": "\f", "n": "\n", "r": "\r", "t": "\t", "v": "\v"}


def decode_po_string(body: str) -> str:
    def one(match):
        code = match.group(1)
        if code[0] == "x":
            return chr(int(code[1:], 16))
        if code[0] in "01234567":
            return chr(int(code, 8))
        return SIMPLE_ESCAPES.get(code, code)

    return PO_ESCAPE.sub(one, body)


def holds_xml_forbidden_text(path: Path) -> bool:
    """Some string of the catalogue holds a character XML 1.0 cannot carry."""
    raw = path.read_text(encoding="utf-8")
    strings = (decode_po_string(body) for body in PO_STRING.findall(raw))
    return bool(XML_FORBIDDEN.search(raw)) or any(XML_FORBIDDEN.search(s) for s in strings)


def gettext_accepts(path: Path) -> bool:
    return run(shutil.which("msgfmt"), "-c", "-o", "/dev/null", str(path)).returncode == 0


def last_line(text: str) -> str:
    return text.strip().rsplit("\n", 1)[-1]


def statistics(path: Path) -> str:
    """msgfmt's count of translated, fuzzy and untranslated messages."""
    return last_line(
        run(shutil.which("msgfmt"), "--statistics", "-o", "/dev/null", str(path)).stderr
    )


@functools.cache
def has_header_entry(path: Path) -> bool:
    with path.open(encoding="utf-8") as lines:
        for line in lines:
            if line.startswith("msgid "):
                return line.rstrip("\n") == 'msgid ""'
    return False


def problems_of_round_trip(path: Path, folder: Path, output_format: str, suffix: str) -> list[str]:
    """Everything the gettext tools find wrong with the round trip of one catalogue."""
    middle = folder / (path.stem + suffix)
    back = folder / (path.stem + f".{output_format}.po")
    try:
        try:
            native.convert_interchange(str(path), str(middle), "po", output_format, mode="gettext")
        except ValueError as error:
            if NO_LOCALE not in str(error):
                raise
            # A catalogue naming no language: its translations need one in TMX.
            native.convert_interchange(
                str(path), str(middle), "po", output_format, target_language="xx", mode="gettext"
            )
    except ValueError as error:
        # TMX and XLIFF cannot hold such a character; refusing is right, nothing else is.
        if "not permitted in XML 1.0" in str(error) and holds_xml_forbidden_text(path):
            return []
        return [f"{path.name} to {output_format}: {error}"]
    native.convert_interchange(str(middle), str(back), output_format, "po")
    found = []
    checked = run(shutil.which("msgfmt"), "-c", "--statistics", "-o", "/dev/null", str(back))
    # Judged only where the gettext tools accept the original (some compiled catalogues
    # carry plural entries with too few forms).
    if checked.returncode != 0 and gettext_accepts(path):
        found.append(f"{path.name} via {output_format}: msgfmt -c: {checked.stderr[:500]}")
    # Every translation comes back through TMX, with or without a language of its own:
    # msgfmt counts the translated messages of both.
    elif (
        output_format == "tmx"
        and checked.returncode == 0
        and last_line(checked.stderr) != statistics(path)
    ):
        counted = last_line(checked.stderr)
        found.append(f"{path.name} via {output_format}: {counted} of {statistics(path)}")
    directions = [(back, path)]
    # Every written catalogue has a header entry; one the original lacks is no difference.
    if has_header_entry(path):
        directions.append((path, back))
    for definitions, references in directions:
        compared = run(
            shutil.which("msgcmp"),
            "--use-fuzzy",
            "--use-untranslated",
            str(definitions),
            str(references),
        )
        if compared.returncode != 0:
            found.append(f"{path.name} via {output_format}: msgcmp: {compared.stderr[:500]}")
    return found


def entry_view(entry):
    return (
        entry.msgctxt,
        entry.msgid,
        entry.msgid_plural,
        entry.msgstr,
        dict(entry.msgstr_plural),
        sorted(entry.flags),
        entry.tcomment,
        entry.comment,
        entry.occurrences,
        entry.previous_msgctxt,
        entry.previous_msgid,
        entry.previous_msgid_plural,
    )


@pytest.mark.skipif(not CATALOGUES, reason="the shared corpus is not there")
@pytest.mark.parametrize("path", CATALOGUES, ids=[p.name for p in CATALOGUES])
@pytest.mark.parametrize(("output_format", "suffix"), FORMATS)
def test_corpus_round_trip(tmp_path, path, output_format, suffix):
    assert problems_of_round_trip(path, tmp_path, output_format, suffix) == []
    source = polib.pofile(str(path))
    back = polib.pofile(str(tmp_path / (path.stem + f".{output_format}.po")))
    assert [entry_view(e) for e in back] == [entry_view(e) for e in source if not e.obsolete]
    assert back.metadata == source.metadata
    assert back.header == source.header


@pytest.mark.parametrize(("output_format", "suffix"), FORMATS)
def test_installed_catalogues_round_trip(tmp_path, installed_catalogues, output_format, suffix):
    def one(path):
        return problems_of_round_trip(path, tmp_path, output_format, suffix)

    with ThreadPoolExecutor(max_workers=4) as pool:
        problems = [p for found in pool.map(one, installed_catalogues) for p in found]
    assert problems == [], f"{len(problems)} problems:\n" + "\n".join(problems[:10])


def plural_entries(path):
    return {
        (e.msgctxt, e.msgid): (e.msgid_plural, dict(e.msgstr_plural))
        for e in polib.pofile(str(path))
        if e.msgid_plural and not e.obsolete
    }


def test_plural_groups_of_other_tools_become_plural_entries(corpus, tmp_path):
    # XLIFF written by other tools from gettext catalogues: translate-toolkit's own reading
    # of the same file says which plural entries it holds.
    from translate.convert import xliff2po

    files = sorted((corpus / "xliff").glob("*.xlf"))
    assert files
    for path in files:
        ours, theirs = tmp_path / f"{path.stem}.po", tmp_path / f"{path.stem}.ttk.po"
        native.convert_interchange(str(path), str(ours), "xliff", "po")
        with path.open("rb") as source, theirs.open("wb") as target:
            xliff2po.convertxliff(source, target, None)
        checked = run(shutil.which("msgfmt"), "-c", "-o", "/dev/null", str(ours))
        assert checked.returncode == 0, checked.stderr
        expected = plural_entries(theirs)
        assert expected, path.name
        assert plural_entries(ours) == expected
