"""Regeneration over every real catalogue of the shared corpus that the PO reader reads: every
other unit gets a new translation, and the output must carry each at its own entry (as polib
reads it), leave every other entry as it was, and pass msgfmt -c wherever the original does
(when every new text is built on a translation). An empty document gives the original back
byte for byte. A catalogue the reader refuses makes regeneration fail too, never succeed."""

import re
import subprocess

import polib
import pytest
from corpus_lookup import PO_SHARDS
from gettext_judge import msgfmt_accepts, names_a_unit

import pavix.parse
import pavix.parse.write.regen as regen
from pavix.data.structure import BaseStructure

MARK = "\u2063"  # an invisible separator no corpus catalogue holds


def _read(path):
    return pavix.parse.po(
        str(path), progress=False, runtime_placeholders=False, inline_placeholders=False
    )


def _marked(text: str, number: int) -> str:
    # The source with a numbered mark inside its leading and trailing line feeds, so that
    # msgfmt -c finds the same line-feed shape and format directives as in the msgid.
    core = text.strip("\n")
    lead = text[: len(text) - len(text.lstrip("\n"))]
    trail = text[len(text.rstrip("\n")) :] if core else ""
    return f"{lead}{MARK}{number}{MARK}{core}{trail}"


def _msgfmt_accepts(path) -> bool:
    return (
        subprocess.run(
            ["msgfmt", "-c", "-o", "/dev/null", str(path)], capture_output=True
        ).returncode
        == 0
    )


def _polib_marks(path) -> dict[int, tuple]:
    """The marks polib finds in the catalogue's translations, with the entry and form that
    carry each."""
    found = {}
    for entry in polib.pofile(str(path)):
        forms = {0: entry.msgstr} if not entry.msgid_plural else entry.msgstr_plural
        for index, text in forms.items():
            for number in re.findall(f"{MARK}(\\d+){MARK}", text):
                found[int(number)] = (
                    entry.msgctxt,
                    entry.msgid,
                    int(index) if entry.msgid_plural else 0,
                )
    return found


@pytest.mark.parametrize("group, shard, shards", PO_SHARDS)
def test_every_corpus_catalogue_regenerates(corpus, tmp_path, group, shard, shards):
    files = sorted(path for path in (corpus / group).glob("*") if path.is_file())[shard::shards]
    assert files
    output = tmp_path / "out.po"
    regenerated = 0
    for path in files:
        try:
            document = _read(path)
        except (ValueError, OSError):
            # What the reader refuses, regeneration refuses too.
            with pytest.raises((ValueError, OSError)):
                regen.po(BaseStructure("en", "pl", {}), path, output)
            continue
        regen.po(BaseStructure("en", "pl", {}), path, output)
        assert output.read_bytes() == path.read_bytes(), path

        before = {unit_id: unit.target for unit_id, unit in document.data.items()}
        filled, keys = {}, {}
        for number, (unit_id, unit) in enumerate(document.data.items()):
            if number % 2 == 0:
                # Built on the translator's own text where there is one, which msgfmt already
                # accepts with its format directives and plural forms.
                base = before[unit_id] or unit.source
                unit.target = filled[unit_id] = _marked(base, number)
                extensions = unit.extensions
                keys[number] = (
                    extensions.get("po_msgctxt"),
                    extensions.get("po_msgid"),
                    int(extensions.get("gettext_index", 0)),
                )
        try:
            regen.po(document, path, output)
        except ValueError as error:
            # Refused, naming its unit, only where msgfmt -c refuses the original too (a form
            # past nplurals, a repeated message, no header), or where a new text was not
            # built on a translation (a format string's form without its arguments).
            assert names_a_unit(error, document), (path, error)
            assert not all(before[unit_id] for unit_id in filled) or not msgfmt_accepts(path)
            continue

        again = _read(output)
        assert list(again.data) == list(document.data), path
        for unit_id, unit in again.data.items():
            assert unit.target == filled.get(unit_id, before[unit_id]), (path, unit_id)
        # The originals the outside tools refuse are checked only when the output is refused.
        try:
            assert _polib_marks(output) == keys, path
        except OSError:
            with pytest.raises(OSError):
                polib.pofile(str(path))
        if all(before[unit_id] for unit_id in filled) and not _msgfmt_accepts(output):
            assert not _msgfmt_accepts(path), path
        regenerated += 1
    assert regenerated
    print(f"PO regeneration checked on {regenerated} of {len(files)} files of {group}")
