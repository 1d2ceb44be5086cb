"""TMX written by another tool, read against the catalogues it was made from (polib)."""

import shutil
import subprocess
import sys
from pathlib import Path

import polib
import pytest

from pavix.data.structure import TranslationStatus
from pavix.parsers.tmx.extraction import TmxExtractor
from pavix.parsers.tmx.models import TmxParseMode


def catalogue_pairs(po_path):
    """(source, target) of every unit a TMX export of the catalogue holds, in order."""
    pairs = []
    for entry in polib.pofile(str(po_path)):
        if entry.obsolete or not entry.translated():
            continue
        if entry.msgid_plural:
            for index in sorted(entry.msgstr_plural):
                pairs.append((entry.msgid_plural if index else entry.msgid,
                              entry.msgstr_plural[index]))  # fmt: skip
        else:
            pairs.append((entry.msgid, entry.msgstr))
    return pairs


def po2tmx():
    tool = Path(sys.executable).with_name("po2tmx")
    if not tool.exists():
        found = shutil.which("po2tmx")
        if found is None:
            pytest.skip("translate-toolkit's po2tmx is not installed")
        tool = Path(found)
    return tool


@pytest.mark.parametrize("language", ["pl", "ar", "ja", "cy"])
@pytest.mark.parametrize("mode", list(TmxParseMode))
def test_po2tmx_output_reads_as_the_catalogue(corpus, tmp_path, language, mode):
    po_path = corpus / "po" / f"glib20.{language}.po"
    tmx_path = tmp_path / f"{language}.tmx"
    subprocess.run(
        [str(po2tmx()), "-l", language, str(po_path), str(tmx_path)],
        check=True,
        capture_output=True,
    )
    extractor = TmxExtractor(tmx_path, mode=mode)
    items = list(extractor._extract())
    assert [(d.source, d.targets[language].text) for _, d in items] == catalogue_pairs(po_path)
    # The export carries no status: every unit and target is unknown.
    assert {d.status for _, d in items} == {TranslationStatus.UNKNOWN}
    assert (extractor.source_locale, extractor.target_locales) == ("en", (language,))


def test_corpus_tmx_units_all_come_from_its_catalogue(corpus):
    # The corpus file was made by an older release of the tool, which wrote fewer plural
    # forms than the catalogue has; every unit it holds is still one of the catalogue's.
    items = list(TmxExtractor(corpus / "tmx" / "glib20.pl.tmx")._extract())
    catalogue = set(catalogue_pairs(corpus / "po" / "glib20.pl.po"))
    assert len(items) > 1000
    assert all((d.source, d.targets["pl"].text) in catalogue for _, d in items)


def test_corpus_tmx_with_translate_toolkit_as_oracle(corpus):
    tmx = pytest.importorskip("translate.storage.tmx")
    path = corpus / "tmx" / "glib20.pl.tmx"
    with path.open("rb") as handle:
        store = tmx.tmxfile(handle, "en", "pl")
    expected = [(unit.source, unit.target) for unit in store.units]
    extractor = TmxExtractor(path, "en", "pl")
    assert [(d.source, d.target) for _, d in extractor._extract()] == expected
