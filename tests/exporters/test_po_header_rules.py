"""The catalogue header the PO writer makes from a document's stored fields, its target
locale and its gettext domain header units, judged by polib; and the bound on a plural
entry's translations."""

import json
import subprocess

import polib
import pytest

from pavix.data.structure import (
    BaseStructure,
    Data,
    Plural,
    StreamingStructure,
    TranslationStatus,
)
from pavix.exporters import export_po

LIMIT = 16777216
HEADER_UNIT = {"xliff_restype": "x-gettext-domain-header"}


def header_of(tmp_path, document):
    export_po(document, tmp_path / "out.po")
    catalogue = polib.pofile(str(tmp_path / "out.po"))
    return catalogue.metadata, catalogue.metadata_is_fuzzy, catalogue


def document(target_locale="de", stored=None, units=None, **extensions):
    if stored is not None:
        extensions["po_metadata_json"] = stored
    return BaseStructure(
        source_locale="en",
        target_locale=target_locale,
        export_origin="tool 1.0",
        extensions=extensions,
        data=units or {"a": Data("a", target="A")},
    )


@pytest.mark.parametrize(
    ("stored", "kept", "generator"),
    [
        # Stored text that is no JSON object is no header at all, and no failure.
        ("[1]", {}, True),
        ("not json", {}, True),
        ('{"X-Team": "t"', {}, True),
        # Members that are no text are passed over; the text ones are the document's header.
        ('{"X-Count": 1, "X-List": [1, {"a": null}], "X-Team": "t"}', {"X-Team": "t"}, False),
        ('{"Project-Id-Version": "demo 1"}', {"Project-Id-Version": "demo 1"}, False),
        # A stored encoding field is the document's header too, though the writer's wins.
        ('{"Content-Type": "text/plain; charset=ISO-8859-1"}', {}, False),
    ],
)
def test_stored_fields_are_taken_where_they_can_be(tmp_path, stored, kept, generator):
    metadata, _, _ = header_of(tmp_path, document(stored=stored))
    assert {k: v for k, v in metadata.items() if k in kept} == kept
    assert metadata["Content-Type"] == "text/plain; charset=UTF-8"
    assert metadata["Language"] == "de"
    # The generator is named only in a header the document did not bring.
    assert ("X-Generator" in metadata) == generator


@pytest.mark.parametrize(
    ("target_locale", "stored", "unit_text", "language"),
    [
        ("de", '{"Language": "fr"}', None, "de"),
        ("de", '{"Language": "fr"}', "Language: de_AT\nX-Team: t\n", "de_AT"),
        (None, None, "Language: pt_BR\n", "pt_BR"),
        (None, '{"Language": "fr"}', None, "fr"),
        # An empty locale names no language: no empty "Language:" field.
        ("", None, None, None),
        ("", '{"Language": "fr"}', None, "fr"),
    ],
)
def test_a_header_units_language_wins(tmp_path, target_locale, stored, unit_text, language):
    units = {"a": Data("a", target="A")}
    if unit_text is not None:
        units["header"] = Data("", target=unit_text, extensions=dict(HEADER_UNIT))
    metadata, _, catalogue = header_of(tmp_path, document(target_locale, stored, units))
    assert metadata.get("Language") == language
    assert [e.msgid for e in catalogue] == ["a"]
    if unit_text and "X-Team" in unit_text:
        assert metadata["X-Team"] == "t"


@pytest.mark.parametrize("streamed", [False, True])
def test_header_flags_are_trimmed_lines_and_bounded(tmp_path, streamed):
    def written(flags):
        doc = document(stored='{"Project-Id-Version": "p"}', po_header_flags=flags)
        if streamed:
            doc = StreamingStructure(
                source_locale="en",
                target_locale="de",
                extensions=doc.extensions,
                items=iter(doc.data.items()),
            )
        export_po(doc, tmp_path / "out.po")
        return polib.pofile(str(tmp_path / "out.po"))

    assert written("fuzzy\n\n  c-format  \n").metadata_is_fuzzy
    header = (tmp_path / "out.po").read_text(encoding="utf-8").split("\n\n")[0]
    assert "#, fuzzy, c-format\n" in header
    written("\n".join(f"f{number}" for number in range(65536)))
    (tmp_path / "out.po").write_text("kept", encoding="utf-8")
    with pytest.raises(ValueError, match="^PO header exceeds the 65536-flag limit$"):
        written("\n".join(f"f{number}" for number in range(65537)))
    assert (tmp_path / "out.po").read_text(encoding="utf-8") == "kept"


@pytest.mark.parametrize("streamed", [False, True])
@pytest.mark.parametrize(
    ("status", "flags", "written"),
    [
        (TranslationStatus.DRAFT, "fuzzy", ["fuzzy"]),
        (TranslationStatus.DRAFT, None, ["fuzzy"]),
        (TranslationStatus.DRAFT, "c-format, fuzzy", ["fuzzy", "c-format"]),
        (TranslationStatus.TRANSLATED, "fuzzy", ["fuzzy"]),
        (TranslationStatus.TRANSLATED, None, []),
    ],
)
def test_a_header_units_flags_come_from_its_status_and_its_own(
    tmp_path, status, flags, written, streamed
):
    extensions = dict(HEADER_UNIT, **({"flags": flags} if flags else {}))
    header = Data("", target="Project-Id-Version: p\n", status=status, extensions=extensions)
    doc = document(units={"header": header, "a": Data("a", target="A")})
    if streamed:
        doc = StreamingStructure(
            source_locale="en", target_locale="de", items=iter(doc.data.items())
        )
    _, fuzzy, catalogue = header_of(tmp_path, doc)
    assert fuzzy == written  # polib's list of the header's flags
    assert [e.msgid for e in catalogue] == ["a"]
    checked = subprocess.run(["msgfmt", "-c", "-o", "/dev/null", str(tmp_path / "out.po")])
    assert checked.returncode == 0


def plural_units(*forms):
    """Units of one plural entry "n": (id, target) in stream order."""
    return [
        (unit_id, Data("n", target=target, plural=Plural(variant="ns")))
        for unit_id, target in forms
    ]


def test_plural_translations_are_bounded_as_they_are_gathered(tmp_path):
    stored = json.dumps({"Plural-Forms": "nplurals=2; plural=(n != 1);"})

    def write(forms):
        items = iter(plural_units(*forms))
        doc = StreamingStructure(
            source_locale="en",
            target_locale="de",
            extensions={"po_metadata_json": stored},
            items=items,
        )
        export_po(doc, tmp_path / "out.po")

    base = "b" * (LIMIT - 10)
    # Exactly the limit while gathered; a later form for the same index replaces it.
    write([("n[0]", base), ("n[1]", "c" * 10), ("n[1]", "d")])
    (entry,) = polib.pofile(str(tmp_path / "out.po"))
    assert entry.msgstr_plural == {0: base, 1: "d"}
    with pytest.raises(
        ValueError, match="^PO plural translations exceed the 16777216-byte rendering limit$"
    ):
        write([("n[0]", base), ("n[1]", "c" * 11)])
    with pytest.raises(ValueError, match="^PO plural target exceeds the 16777216-byte"):
        write([("n[0]", "b"), ("n[1]", "c" * (LIMIT + 1))])


@pytest.mark.parametrize("through", ["xliff", "tmx"])
@pytest.mark.parametrize("language", ["pt_BR", "pt-BR", "sr_RS@latin"])
def test_the_catalogues_own_language_spelling_comes_back(tmp_path, through, language):
    """XLIFF and TMX name the locale their own way ("pt-BR"); the catalogue written back
    from that document keeps its own "Language" spelling."""
    from pavix import parse

    original = tmp_path / "in.po"
    catalogue = polib.POFile()
    catalogue.metadata = {"Content-Type": "text/plain; charset=UTF-8", "Language": language}
    catalogue.append(polib.POEntry(msgid="a", msgstr="b"))
    catalogue.save(str(original))
    middle = tmp_path / f"middle.{through}"
    getattr(parse.write, through)(parse.po(str(original)), str(middle))
    export_po(getattr(parse, through)(str(middle)), tmp_path / "out.po")
    assert polib.pofile(str(tmp_path / "out.po")).metadata["Language"] == language


def test_another_locale_replaces_the_stored_language(tmp_path):
    metadata, _, _ = header_of(tmp_path, document("pt-PT", '{"Language": "pt_BR"}'))
    assert metadata["Language"] == "pt-PT"
