"""Target locales that only the units carry: every per-locale writer exports them once each
is checked to be a safe locale name, refuses an unsafe one before anything is written, and
publishes a set of files only whole. Judged by polib, html5lib and lxml."""

import html5lib
import polib
import pytest
from lxml import etree

from pavix import _nativeformat
from pavix.data.structure import BaseStructure, Data, TargetData
from pavix.exporters import export_html, export_po, export_xliff

XLIFF = "{urn:oasis:names:tc:xliff:document:1.2}"


def document(extra_locale):
    """Listed locale de; the unit also carries a translation under ``extra_locale``."""
    unit = Data("Hello", targets={"de": TargetData("Hallo"), extra_locale: TargetData("Ciao")})
    return BaseStructure(
        source_locale="en", target_locale=None, target_locales=("de",), data={"a": unit}
    )


def po_translations(out):
    return {
        path.name: [e.msgstr for e in polib.pofile(str(path))] for path in sorted(out.iterdir())
    }


def html_translations(out):
    found = {}
    for path in sorted(out.iterdir()):
        root = html5lib.parse(path.read_bytes(), treebuilder="etree", namespaceHTMLElements=False)
        found[path.name] = ["".join(p.itertext()) for p in root.iter("p")]
    return found


def xliff_translations(out):
    root = etree.parse(str(out)).getroot()
    return {
        f.get("target-language"): [t.text for t in f.iter(f"{XLIFF}target")]
        for f in root.iter(f"{XLIFF}file")
    }


WRITERS = {
    "po": (export_po, "out", po_translations, {"de.po": ["Hallo"], "it.po": ["Ciao"]}),
    "html": (
        export_html,
        "out",
        html_translations,
        {"index.de.html": ["Hallo"], "index.it.html": ["Ciao"]},
    ),
    "xliff": (export_xliff, "out.xlf", xliff_translations, {"de": ["Hallo"], "it": ["Ciao"]}),
}


@pytest.mark.parametrize("writer", WRITERS)
def test_a_locale_the_units_carry_is_exported(tmp_path, writer):
    export, name, read, expected = WRITERS[writer]
    export(document("it"), tmp_path / name)
    assert read(tmp_path / name) == expected


@pytest.mark.parametrize("locale", ["../evil", "a/b", "..", "x\x00y"])
@pytest.mark.parametrize("writer", WRITERS)
def test_an_unsafe_locale_of_the_units_writes_nothing(tmp_path, writer, locale):
    export, name, _read, _expected = WRITERS[writer]
    with pytest.raises(ValueError, match="^Unsafe target locale for ") as raised:
        export(document(locale), tmp_path / name)
    assert str(raised.value).endswith(": " + repr(locale))
    assert list(tmp_path.iterdir()) == []


def test_a_failed_catalogue_publishes_none_of_the_set(tmp_path, monkeypatch):
    out = tmp_path / "out"
    out.mkdir()
    (out / "de.po").write_text("old", encoding="utf-8")
    native = _nativeformat.export_po_stream
    calls = []

    def second_fails(*args, **kwargs):
        calls.append(args[2])
        if len(calls) == 2:
            raise OSError("disk full")
        return native(*args, **kwargs)

    monkeypatch.setattr(_nativeformat, "export_po_stream", second_fails)
    with pytest.raises(OSError, match="disk full"):
        export_po(document("it"), out)
    assert len(calls) == 2
    assert sorted(p.name for p in out.iterdir()) == ["de.po"]
    assert (out / "de.po").read_text(encoding="utf-8") == "old"
