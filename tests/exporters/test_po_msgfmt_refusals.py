"""The PO writer refuses, naming the unit, what msgfmt -c refuses; msgfmt -c is the judge of
both the refusals and what is written."""

import subprocess

import polib
import pytest

import pavix
from pavix.data.structure import (
    BaseStructure,
    Data,
    Plural,
    StreamingStructure,
    TargetData,
    TranslationStatus,
)
from pavix.exporters import export_po, export_xliff

DRAFT = TranslationStatus.DRAFT


def msgfmt_refuses(path) -> bool:
    done = subprocess.run(["msgfmt", "-c", "-o", "/dev/null", str(path)], capture_output=True)
    return done.returncode != 0


def polib_catalogue(tmp_path, unit: Data):
    """The unit as polib writes it: the oracle's own verdict on the entry."""
    catalogue = polib.POFile()
    catalogue.metadata = {"Content-Type": "text/plain; charset=UTF-8", "Language": "de"}
    catalogue.metadata["Plural-Forms"] = "nplurals=2; plural=(n != 1);"
    entry = polib.POEntry(msgid=unit.source, msgstr=unit.target or "")
    if unit.plural:
        entry = polib.POEntry(
            msgid=unit.source,
            msgid_plural=unit.plural.variant,
            msgstr_plural={0: unit.target or "", 1: unit.target or ""},
        )
    if unit.status is DRAFT:
        entry.flags.append("fuzzy")
    catalogue.append(entry)
    path = tmp_path / "polib.po"
    catalogue.save(str(path))
    return path


def written_or_refused(document, output, refused: str | None, unit_id: str) -> None:
    """The document written as PO: msgfmt -c accepts the catalogue, or, where ``refused``
    says why, the writer refuses naming the unit and writes nothing."""
    if refused is None:
        export_po(document, output)
        assert not msgfmt_refuses(output)
        return
    with pytest.raises(ValueError, match="cannot be written as PO") as raised:
        export_po(document, output)
    assert refused in str(raised.value)
    assert f"translation unit {unit_id!r}".replace("'", '"') in str(raised.value)
    assert not output.exists()


CASES = [
    # (unit, refused: a fragment of the message or None)
    (Data("\nFiles", target="Dateien"), "do not both begin with a line feed"),
    (Data("Files", target="\nDateien"), "do not both begin with a line feed"),
    (Data("Files", target="Dateien\n"), "do not both end with a line feed"),
    (Data("Files\n", target="Dateien"), "do not both end with a line feed"),
    (Data("\nFiles\n", target="\nDateien\n"), None),
    (Data("\nFiles", target=""), None),  # untranslated: not compiled, not checked
    (Data("\nFiles", target="Dateien", status=DRAFT), None),  # fuzzy: not compiled
    (Data("Fi\x04les", target="Dateien"), "U+0004"),
    (Data("Files", target="Date\x04ien"), "U+0004"),
    (Data("Files", target="", status=DRAFT, plural=Plural("\nFiles")), None),
    (Data("File", target="Dateien", plural=Plural("\nFiles")), "msgid_plural"),
    (Data("File", target="Dateien\n", plural=Plural("Files")), "do not both end"),
    (Data("File", target="Datei", plural=Plural("Files")), None),
]


@pytest.mark.parametrize("streamed", [False, True])
@pytest.mark.parametrize(("unit", "refused"), CASES)
def test_po_writer_refuses_what_msgfmt_refuses(tmp_path, unit, refused, streamed):
    assert msgfmt_refuses(polib_catalogue(tmp_path, unit)) == (refused is not None)
    units = {"ok": Data("Fine", target="Gut"), "the unit": unit}
    document = BaseStructure(source_locale="en", target_locale="de", data=units)
    if streamed:
        document = StreamingStructure(
            source_locale="en", target_locale="de", items=iter(units.items())
        )
    written_or_refused(document, tmp_path / "out.po", refused, "the unit")


def test_the_xliff_form_of_a_catalogue_keeps_what_msgfmt_refuses(tmp_path):
    """Only a PO file is compiled by msgfmt: the catalogue's XLIFF form writes the texts."""
    units = {"the unit": Data("\nFiles", target="Dateien\n")}
    document = BaseStructure(
        source_locale="en",
        target_locale="de",
        data=units,
        extensions={"input_format": "po"},
    )
    export_xliff(document, tmp_path / "out.xlf")
    assert "Dateien" in (tmp_path / "out.xlf").read_text(encoding="utf-8")


@pytest.mark.parametrize(
    ("msgid", "forms", "refused"),
    [
        # An empty msgstr[0]: msgfmt takes the entry for untranslated and checks nothing.
        ("File", ("", "\nDateien"), None),
        # Once msgstr[0] is set, every form is compared, an empty one too.
        ("\nFile", ("\nDatei", ""), "msgstr[1] do not both begin"),
        ("\nFile", ("\nDatei", "\nDateien"), None),
    ],
)
def test_a_plural_entry_is_judged_as_msgfmt_judges_it(tmp_path, msgid, forms, refused):
    plural = Plural("\nFiles" if msgid.startswith("\n") else "Files")
    oracle = polib.POFile()
    oracle.metadata = {"Content-Type": "text/plain; charset=UTF-8", "Language": "de"}
    oracle.metadata["Plural-Forms"] = "nplurals=2; plural=(n != 1);"
    oracle.append(
        polib.POEntry(
            msgid=msgid, msgid_plural=plural.variant, msgstr_plural=dict(enumerate(forms))
        )
    )
    oracle.save(str(tmp_path / "polib.po"))
    assert msgfmt_refuses(tmp_path / "polib.po") == (refused is not None)

    units = {
        msgid: Data(msgid, target=forms[0], plural=plural),
        f"{msgid}[1]": Data(msgid, target=forms[1], plural=plural),
    }
    document = BaseStructure(source_locale="en", target_locale="de", data=units)
    # The form at fault is named under its own id.
    named = f"{msgid}[1]" if refused and "msgstr[1]" in refused else msgid
    written_or_refused(document, tmp_path / "out.po", refused, named)


LINE_FEED_REMEDY = (
    'A translation must begin and end with a line feed where its msgid does: a mark such as "[xx] "'
    ' goes after the msgid\'s leading line feed ("\\n[xx] Files" for "\\nFiles"), and a trailing'
    " one stays last."
)


@pytest.mark.parametrize("streamed", [False, True])
def test_one_refusal_names_the_file_every_unit_and_what_to_do(tmp_path, streamed):
    units = {
        "\nFiles": Data("\nFiles", target="[xx] \nFiles"),
        "Fine": Data("Fine", target="Gut"),
        "Files\n": Data("Files\n", target="Dateien"),
        "separator": Data("Fi\x04les", target="Dateien"),
        # Both forms of one plural entry refused: each is named under its own id.
        "\nFile": Data("\nFile", target="Datei", plural=Plural("\nFiles")),
        "\nFile[1]": Data("\nFiles", target="Dateien", plural=Plural("\nFiles")),
    }
    document = BaseStructure(source_locale="en", target_locale="de", data=units)
    if streamed:
        document = StreamingStructure("en", "de", iter(units.items()))
    output = tmp_path / "out.po"
    with pytest.raises(ValueError) as raised:
        export_po(document, output)
    refused = "cannot be written as PO: its msgid and"
    assert str(raised.value) == (
        f'nothing was written to "{output}": msgfmt -c would refuse 5 of its translation units:\n'
        f'  translation unit "\\nFiles" {refused} msgstr do not both begin with a line feed, which'
        " msgfmt refuses\n"
        f'  translation unit "Files\\n" {refused} msgstr do not both end with a line feed, which'
        " msgfmt refuses\n"
        '  translation unit "separator" (msgid "Fi\\u{4}les") cannot be written as PO: a text holds'
        " U+0004, which gettext"
        " reserves to separate msgctxt from msgid\n"
        f'  translation unit "\\nFile" {refused} msgstr[0] do not both begin with a line feed,'
        " which msgfmt refuses\n"
        f'  translation unit "\\nFile[1]" (msgid "\\nFile") {refused} msgstr[1] do not both begin'
        " with a line feed, which msgfmt refuses\n"
        f"{LINE_FEED_REMEDY}\n"
        "Remove U+0004 from those texts: gettext cannot hold it."
    )
    assert not output.exists()


def test_a_unit_read_through_xliff_is_named_with_its_msgid(tmp_path):
    catalogue = tmp_path / "in.po"
    catalogue.write_text(
        'msgid ""\nmsgstr ""\n"Language: de\\n"\n\nmsgid "Fine"\nmsgstr ""\n\n'
        'msgid "\\nFiles"\nmsgstr ""\n',
        encoding="utf-8",
    )
    export_xliff(pavix.parse.po(catalogue, progress=False), tmp_path / "in.xlf")
    document = pavix.parse.xliff(tmp_path / "in.xlf", progress=False)
    for unit in document.data.values():
        unit.target = "[xx] " + unit.source
    with pytest.raises(ValueError) as raised:
        export_po(document, tmp_path / "out.po")
    assert '\n  translation unit "po-1" (msgid "\\nFiles") cannot be written as PO: ' in str(
        raised.value
    )


def test_a_catalogue_of_a_locale_folder_is_named_as_the_caller_finds_it(tmp_path):
    units = {"\nFiles": Data("\nFiles", targets={"de": TargetData("Dateien")})}
    document = BaseStructure("en", None, units, target_locales=("de", "fr"))
    with pytest.raises(ValueError) as raised:
        export_po(document, tmp_path / "out")
    assert str(raised.value).startswith(f'nothing was written to "{tmp_path / "out" / "de.po"}": ')
    assert not (tmp_path / "out" / "de.po").exists()
