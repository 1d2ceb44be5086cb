"""One PO catalogue per target locale in a folder: each locale's catalogue takes each unit's
entry for that locale (its text, status, comments and plural forms), a unit without one as
untranslated, and the document's obsolete entries; judged by msgfmt -c and read by polib."""

import functools
import shutil
import subprocess

import polib
import pytest

from pavix import _nativeformat
from pavix.data.structure import (
    BaseStructure,
    Comment,
    Data,
    Plural,
    PluralCategory,
    StreamingStructure,
    TargetData,
    TranslationStatus,
)
from pavix.exporters import export_json_i18n, export_po

OBSOLETE = '#~ msgid "Gone"\n#~ msgstr "Weg"\n'


def units():
    return {
        "open": Data(
            "Open",
            targets={
                "de": TargetData("Öffnen", status=TranslationStatus.DRAFT),
                "fr": TargetData("Ouvrir", comments=[Comment("fr note")]),
            },
            comments=[Comment("unit note")],
        ),
        "close": Data("Close", targets={"de": TargetData("Schließen")}),
        "files[0]": Data(
            "%d file",
            plural=Plural(variant="%d files"),
            targets={
                locale: TargetData(text, plural=Plural(variant="%d files", category=category))
                for locale, text, category in (
                    ("de", "%d Dateien", PluralCategory.OTHER),
                    ("fr", "%d fichier", PluralCategory.ONE),
                )
            },
        ),
        "saved": Data("Saved", targets={"fr": TargetData("Enregistré")}),
    }


# Per locale: (msgid, msgstr or the plural forms, fuzzy, extracted comments without the unit
# id's line), in document order.
EXPECTED = {
    "de": [
        ("Open", "Öffnen", True, "unit note"),
        ("Close", "Schließen", False, ""),
        ("%d file", {0: "%d Dateien", 1: "%d Dateien"}, False, ""),
        ("Saved", "", False, ""),
    ],
    "fr": [
        ("Open", "Ouvrir", False, "fr note"),
        ("Close", "", False, ""),
        ("%d file", {0: "%d fichier", 1: "", 2: ""}, False, ""),
        ("Saved", "Enregistré", False, ""),
    ],
}


def document(streamed):
    metadata = dict(
        source_locale="en",
        target_locale=None,
        target_locales=("de", "fr"),
        extensions={"po_obsolete_entries": OBSOLETE},
    )
    if streamed:
        return StreamingStructure(items=iter(units().items()), **metadata)
    return BaseStructure(data=units(), **metadata)


def msgfmt_accepts(path):
    if shutil.which("msgfmt") is None:
        pytest.fail("msgfmt is missing: scripts/apt-packages.txt installs gettext")
    done = subprocess.run(["msgfmt", "-c", "-o", "/dev/null", str(path)], capture_output=True)
    assert done.returncode == 0, done.stderr


def read(path):
    catalogue = polib.pofile(str(path))
    found = [
        (
            entry.msgid,
            entry.msgstr_plural or entry.msgstr,
            "fuzzy" in entry.flags,
            "\n".join(
                line for line in entry.comment.splitlines() if not line.startswith("pavix-unit-id")
            ),
        )
        for entry in catalogue
        if not entry.obsolete
    ]
    obsolete = [(entry.msgid, entry.msgstr) for entry in catalogue if entry.obsolete]
    return found, obsolete


@pytest.mark.parametrize("budget", [0, 200, None], ids=["on-disk", "moved-part-way", "in-memory"])
@pytest.mark.parametrize("streamed", [False, True], ids=["in-memory", "streamed"])
def test_each_locale_takes_its_own_entries(tmp_path, monkeypatch, streamed, budget):
    # The locales' entries share one memory budget, past which they wait on disk: the
    # catalogues must not depend on where that happens.
    if budget is not None:
        native = functools.partial(_nativeformat.PoLocaleCatalogues, spool_memory_budget=budget)
        monkeypatch.setattr(_nativeformat, "PoLocaleCatalogues", native)
    export_po(document(streamed), tmp_path / "out")
    assert sorted(path.name for path in (tmp_path / "out").iterdir()) == ["de.po", "fr.po"]
    for locale, expected in EXPECTED.items():
        path = tmp_path / "out" / f"{locale}.po"
        msgfmt_accepts(path)
        assert polib.pofile(str(path)).metadata["Language"] == locale
        assert read(path) == (expected, [("Gone", "Weg")])


@pytest.mark.parametrize("streamed", [False, True], ids=["in-memory", "streamed"])
@pytest.mark.parametrize(
    ("export", "output"), [(export_po, "po"), (export_json_i18n, "json")], ids=["po", "json"]
)
def test_a_unit_refused_is_named_by_its_own_id(tmp_path, export, output, streamed):
    # A stream's units are spooled under numbers to find their locales: a refusal still names
    # the unit the caller knows.
    refused = {
        "first": Data("A", targets={"de": TargetData("a")}),
        "two translations": Data("B", target="b", targets={"de": TargetData("bee")}),
    }
    metadata = dict(source_locale="en", target_locale=None, target_locales=("de", "fr"))
    if streamed:
        given = StreamingStructure(items=iter(refused.items()), **metadata)
    else:
        given = BaseStructure(data=refused, **metadata)
    with pytest.raises(ValueError, match='unit "two translations" holds two different'):
        export(given, tmp_path / output)
    assert list(tmp_path.iterdir()) == []


def test_the_first_unit_refused_is_the_one_named(tmp_path):
    # Units are read a batch at a time before their entries are made: a unit that cannot be
    # read does not hide the refusal of one before it.
    refused = {
        "earlier": Data("B", target="b", targets={"de": TargetData("bee")}),
        "later": Data("C", extensions={"flags": 1}),
    }
    given = BaseStructure(
        source_locale="en", target_locale=None, target_locales=("de", "fr"), data=refused
    )
    with pytest.raises(ValueError, match='unit "earlier" holds two different'):
        export_po(given, tmp_path / "out")
    assert list(tmp_path.iterdir()) == []
