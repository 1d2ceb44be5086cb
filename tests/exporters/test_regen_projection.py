"""Every regeneration entry forwards resolve_placeholders to the export projection: the
placeholder codes the import made of "%d" come back as "%d", or stay literal when asked."""

import json

import pytest

import pavix.parse
import pavix.parse.write.regen as regen

ORIGINALS = {
    "po": (
        'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n\n'
        'msgid "%d files"\nmsgstr "%d pliki"\n'
    ),
    "csv": "id,en,pl\r\na,%d files,%d pliki\r\n",
    "tmx": (
        '<?xml version="1.0" encoding="UTF-8"?>\n<tmx version="1.4"><header srclang="en"/>'
        '<body><tu tuid="a"><tuv xml:lang="en"><seg>%d files</seg></tuv>'
        '<tuv xml:lang="pl"><seg>%d pliki</seg></tuv></tu></body></tmx>'
    ),
    "xliff": (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        '<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2">'
        '<file original="f" source-language="en" target-language="pl" datatype="plaintext">'
        '<body><trans-unit id="a"><source>%d files</source><target>%d pliki</target>'
        "</trans-unit></body></file></xliff>"
    ),
}


@pytest.mark.parametrize("fmt", ORIGINALS)
@pytest.mark.parametrize("resolve, expected", [(True, "%d pliki"), (False, "{PAVIX_P1} pliki")])
def test_resolve_placeholders_is_forwarded(tmp_path, fmt, resolve, expected):
    original = tmp_path / f"in.{fmt}"
    original.write_text(ORIGINALS[fmt], encoding="utf-8")
    document = getattr(pavix.parse, fmt)(str(original))
    (unit,) = document.data.values()
    assert "{PAVIX_P1}" in (unit.target or next(iter(unit.targets.values())).text)

    getattr(regen, fmt)(document, original, tmp_path / "out", resolve_placeholders=resolve)

    written = (tmp_path / "out").read_text(encoding="utf-8")
    assert expected in written and ("%d pliki" in written) is resolve


@pytest.mark.parametrize("resolve, expected", [(True, "%d pliki"), (False, "{PAVIX_P1} pliki")])
def test_json_entry_projects_the_document(tmp_path, resolve, expected):
    original, translations = tmp_path / "en.json", tmp_path / "pl.json"
    original.write_text('{"a": "%d files"}', encoding="utf-8")
    translations.write_text('{"a": "%d pliki"}', encoding="utf-8")
    document = pavix.parse.json_i18n(
        str(original), "en", "pl", target_filepath=str(translations), progress=False
    )
    regen.json_i18n(document, original, tmp_path / "out.json", resolve_placeholders=resolve)
    assert json.loads((tmp_path / "out.json").read_text(encoding="utf-8")) == {"a": expected}


@pytest.mark.parametrize("fmt", ORIGINALS)
def test_applied_units_and_missing_keys_are_logged(tmp_path, caplog, fmt):
    import logging

    from pavix.data.structure import BaseStructure

    original = tmp_path / f"in.{fmt}"
    original.write_text(ORIGINALS[fmt], encoding="utf-8")
    with caplog.at_level(logging.INFO, logger="pavix.exporters.regen"):
        regen_fn = getattr(regen, fmt)
        regen_fn(getattr(pavix.parse, fmt)(str(original)), original, tmp_path / "a")
        regen_fn(BaseStructure("en", "pl", {}), original, tmp_path / "b")
    label = {"po": "PO", "csv": "CSV", "tmx": "TMX", "xliff": "XLIFF"}[fmt]
    assert f"{label} regeneration: 1 units applied, 0 keys never met" in caplog.text
    # Placing nothing while keys went unmet is a warning naming the original.
    (nothing,) = [r for r in caplog.records if "0 units applied" in r.getMessage()]
    assert nothing.levelno == logging.WARNING
    assert f"{label} regeneration of '{original}' placed none" in nothing.getMessage()
    assert "0 units applied, 1 keys never met" in nothing.getMessage()
