"""Every catalogue of both halves of the corpus, and every catalogue of the machine that holds
gettext's <inttypes.h> macros, taken through the README's idiom (every unit's target "[xx] "
and its source) and written by each PO road: the PO writer, regeneration, and the way back
from XLIFF (read whole, and streamed into the native conversion). Each output is accepted by
msgfmt -c, or the road refuses naming a unit of the document it wrote and leaves nothing
behind: a catalogue gettext refuses is never written as success."""

from __future__ import annotations

import re
import subprocess
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import pytest
from corpus_lookup import PO_SHARDS
from gettext_judge import names_a_unit

import pavix

MACRO = re.compile(r"%[0-9$]*[-+ #0']*[0-9*.]*<PRI")


def readme_idiom(source: str) -> str:
    return "[xx] " + source


def keeping_line_feeds(source: str) -> str:
    """The idiom beginning and ending with a line feed where the source does, which msgfmt
    wants a msgid and its msgstr to share: the plain idiom's refusal of such a msgid leaves
    the rest of its catalogue unwritten."""
    lead = "\n" if source.startswith("\n") else ""
    return lead + "[xx] " + source.strip("\n") + ("\n" if source.endswith("\n") else "")


IDIOMS = [readme_idiom, keeping_line_feeds]


def _roads(document, original: Path, folder: Path):
    """(name, the document the road writes, how it writes it to a path)."""
    between = folder / "between.xlf"
    pavix.parse.write.xliff(document, str(between))
    yield "write", document, lambda out: pavix.parse.write.po(document, out)
    yield "regen", document, lambda out: pavix.parse.write.regen.po(document, str(original), out)
    back = pavix.parse.xliff(str(between))
    yield "xliff", back, lambda out: pavix.parse.write.po(back, out)
    # The native conversion, file to file: the streamed units keep the XLIFF file's ids.
    yield (
        "conversion",
        back,
        lambda out: pavix.parse.write.po(pavix.stream.xliff(str(between)), out),
    )


def _msgfmt(path: Path) -> str | None:
    """msgfmt -c's complaint, or None when it accepts the catalogue."""
    checked = subprocess.run(["msgfmt", "-c", "-o", "/dev/null", str(path)], capture_output=True)
    return None if checked.returncode == 0 else checked.stderr.decode(errors="replace")[:500]


def _judge(paths: list[Path], folder: Path, idiom) -> tuple[int, int]:
    """Writes each catalogue by every road; returns (outputs written, refusals)."""
    written: list[tuple[Path, str, Path]] = []
    refused = 0
    for number, path in enumerate(paths):
        try:
            document = pavix.parse.po(str(path), progress=False)
        except (ValueError, OSError):
            continue  # the reader refuses it: the readers' tests' business
        for unit in document.data.values():
            unit.target = idiom(unit.source)
        try:
            roads = list(_roads(document, path, folder))
        except ValueError:
            continue  # XLIFF cannot hold it (a character XML 1.0 forbids): its tests' business
        for name, on_road, write in roads:
            output = folder / f"{number}.{name}.po"
            try:
                write(str(output))
            except ValueError as error:
                assert names_a_unit(error, on_road), (path.name, name, str(error)[:300])
                assert not output.exists(), (path.name, name)
                refused += 1
                continue
            # A regeneration that changed nothing gives the original, whatever msgfmt says.
            if name != "regen" or output.read_bytes() != path.read_bytes():
                written.append((path, name, output))
    with ThreadPoolExecutor(max_workers=4) as pool:
        verdicts = list(pool.map(_msgfmt, [output for _, _, output in written]))
    invalid = [
        f"{path.name} by {name}: {verdict}"
        for (path, name, _), verdict in zip(written, verdicts, strict=True)
        if verdict is not None
    ]
    assert invalid == [], f"{len(invalid)} catalogues msgfmt -c refuses:\n" + "\n".join(invalid[:5])
    return len(written), refused


@pytest.mark.parametrize("idiom", IDIOMS)
@pytest.mark.parametrize("group, shard, shards", PO_SHARDS)
def test_every_corpus_catalogue_is_accepted_or_refused_naming_its_units(
    corpus, tmp_path, group, shard, shards, idiom
):
    paths = sorted(p for p in (corpus / group).glob("*") if p.suffix in (".po", ".pot"))
    assert paths
    written, _ = _judge(paths[shard::shards], tmp_path, idiom)
    assert written


def test_every_installed_catalogue_with_inttypes_macros(installed_catalogues, tmp_path):
    paths = [p for p in installed_catalogues if MACRO.search(p.read_text(encoding="utf-8"))]
    written, refused = _judge(paths, tmp_path, keeping_line_feeds)
    # Most are written: refused are the messages whose msgstr[0] lacks the arguments of a
    # one-form language's msgid_plural.
    assert written > refused or not paths, (written, refused)
