"""What a refusal of the PO writers names, and what the PO regeneration and the TMX and XLIFF
exports of a catalogue do with what gettext refuses or cannot count: every refused unit under
its own id, each form of a plural message included; a regeneration refused wherever its output
is a catalogue `msgfmt -c` refuses; a plural form past nplurals written by TMX and XLIFF as the
unit it is. msgfmt -c judges the same catalogues as polib writes them, lxml reads the exports."""

from __future__ import annotations

import polib
import pytest
from gettext_judge import msgfmt_accepts, refused_units
from lxml import etree

import pavix
from pavix.importers import stream_po
from pavix.parse import write
from pavix.parsers import interchange

RUSSIAN = (
    "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && "
    "(n%100<10 || n%100>=20) ? 1 : 2);"
)


def _catalogue(path, body, plural_forms=RUSSIAN):
    path.write_text(
        'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n"Language: ru\\n"\n'
        f'"Plural-Forms: {plural_forms}\\n"\n\n' + body,
        encoding="utf-8",
    )
    return path


def _write(road, document, original, output):
    if road == "regen":
        write.regen.po(document, str(original), str(output))
    else:
        write.po(document, str(output))


# (entry, {unit id: translation}, units refused): the forms msgfmt refuses, each its own unit.
PLURAL_REFUSALS = [
    pytest.param(
        '#, c-format\nmsgid "%d file"\nmsgid_plural "%d files"\n'
        'msgstr[0] ""\nmsgstr[1] ""\nmsgstr[2] ""\n',
        {"%d file": "%d файл", "%d file[1]": "%s файла", "%d file[2]": "%s файлов"},
        ["%d file[1]", "%d file[2]"],
        id="format arguments",
    ),
    pytest.param(
        'msgid "file\\n"\nmsgid_plural "files\\n"\nmsgstr[0] ""\nmsgstr[1] ""\nmsgstr[2] ""\n',
        {"file\n": "файл\n", "file\n[1]": "файла", "file\n[2]": "файлов"},
        ["file\n[1]", "file\n[2]"],
        id="line feeds",
    ),
]


@pytest.mark.parametrize("road", ["write", "regen"])
@pytest.mark.parametrize(("body", "targets", "refused"), PLURAL_REFUSALS)
def test_every_refused_form_of_a_plural_message_is_named(road, body, targets, refused, tmp_path):
    original = _catalogue(tmp_path / "in.po", body)
    document = pavix.parse.po(str(original), runtime_placeholders=False, progress=False)
    for unit_id, text in targets.items():
        document.data[unit_id].target = text
    # msgfmt refuses the same forms as polib writes them.
    oracle = polib.pofile(str(original))
    oracle[0].msgstr_plural = dict(enumerate(targets.values()))
    oracle.save(str(tmp_path / "polib.po"))
    assert not msgfmt_accepts(tmp_path / "polib.po")
    output = tmp_path / "out.po"
    with pytest.raises(ValueError) as raised:
        _write(road, document, original, output)
    assert refused_units(raised.value) == refused
    assert not output.exists()


# (original, {unit id: translation}, unit refused, reason)
REGENERATED = [
    pytest.param(
        'msgid "file"\nmsgstr ""\n\nmsgid "file"\nmsgstr ""\n',
        {"file": "файл"},
        "file#2",
        "repeat those of an earlier message",
        id="repeated msgid, first copy edited",
    ),
    pytest.param(
        'msgid "file"\nmsgid_plural ""\nmsgstr[0] ""\nmsgstr[1] ""\nmsgstr[2] ""\n',
        {"file": "файл"},
        "file",
        "msgid_plural is empty",
        id="empty msgid_plural",
    ),
]


@pytest.mark.parametrize(("body", "targets", "unit_id", "reason"), REGENERATED)
def test_a_regeneration_msgfmt_would_refuse_is_refused(body, targets, unit_id, reason, tmp_path):
    original = _catalogue(tmp_path / "in.po", body)
    document = pavix.parse.po(str(original), runtime_placeholders=False, progress=False)
    for edited, text in targets.items():
        document.data[edited].target = text
    output = tmp_path / "out.po"
    with pytest.raises(ValueError, match=reason) as raised:
        write.regen.po(document, str(original), str(output))
    assert unit_id in refused_units(raised.value)
    assert not output.exists()


def test_an_obsolete_entry_holding_the_context_separator_is_refused(tmp_path):
    original = _catalogue(
        tmp_path / "in.po", 'msgid "file"\nmsgstr "файл"\n\n#~ msgid "a\x04b"\n#~ msgstr "x"\n'
    )
    assert not msgfmt_accepts(original)
    document = pavix.parse.po(str(original), progress=False)
    output = tmp_path / "out.po"
    with pytest.raises(ValueError, match="U\\+0004") as raised:
        write.po(document, str(output))
    # It is no unit: its msgid names it.
    assert "msgfmt -c would refuse 1 of its translation units" in str(raised.value)
    assert '"a\\u{4}b"' in str(raised.value)
    assert not output.exists()


@pytest.mark.parametrize("kind", ["tmx", "xliff"])
def test_a_form_past_nplurals_is_written_as_the_unit_it_is(kind, tmp_path):
    # Django admin's French catalogue ships such a form.
    original = _catalogue(
        tmp_path / "in.po",
        'msgid "%d file"\nmsgid_plural "%d files"\n'
        'msgstr[0] "%d fichier"\nmsgstr[1] "%d fichiers"\nmsgstr[2] "%d fichiers (beaucoup)"\n',
        "nplurals=2; plural=(n > 1);",
    )
    document = pavix.parse.po(str(original), progress=False)
    output = tmp_path / f"out.{kind}"
    getattr(write, kind)(document, str(output))
    root = etree.parse(str(output)).getroot()
    if kind == "tmx":
        texts = {
            tu.get("tuid"): [
                etree.tostring(seg, method="text", encoding="unicode") for seg in tu.iter("seg")
            ]
            for tu in root.iter("tu")
        }
    else:
        texts = {
            unit.get("id"): [
                "".join(unit.find("{*}source").itertext()),
                "".join(unit.find("{*}target").itertext()),
            ]
            for unit in root.iter("{*}trans-unit")
        }
    assert texts["po-0[2]"] == ["%d files", "%d fichiers (beaucoup)"]
    # Read back, it is the unit it was.
    assert "po-0[2]" in getattr(pavix.parse, kind)(str(output), progress=False).data


# Obsolete entries as msgfmt -c judges them: U+0004 in any of their strings, as written or
# escaped, in a previous ("#~|") string too; in a comment or flag it is no string.
OBSOLETE = {
    "msgid": '#~ msgid "a\x04b"\n#~ msgstr "x"\n',
    "msgctxt": '#~ msgctxt "c\x04d"\n#~ msgid "a"\n#~ msgstr "x"\n',
    "msgstr": '#~ msgid "a"\n#~ msgstr "x\x04y"\n',
    "msgid_plural": '#~ msgid "a"\n#~ msgid_plural "a\x04s"\n#~ msgstr[0] "x"\n#~ msgstr[1] "y"\n',
    "msgstr[2]": '#~ msgid "a"\n#~ msgid_plural "as"\n#~ msgstr[0] "x"\n#~ msgstr[2] "y\\004"\n',
    "untranslated fuzzy msgid": '#, fuzzy\n#~ msgid "a\x04b"\n#~ msgstr ""\n',
    "previous msgid, octal": '#~| msgid "p\\004q"\n#~ msgid "a"\n#~ msgstr "x"\n',
    "previous msgctxt, hexadecimal": '#~| msgctxt "p\\x04q"\n#~| msgid "p"\n#~ msgid "a"\n'
    '#~ msgstr "x"\n',
    "previous msgid_plural continued": '#~| msgid "p"\n#~| msgid_plural ""\n#~| "p\x04s"\n'
    '#~ msgid "a"\n#~ msgid_plural "as"\n#~ msgstr[0] "x"\n#~ msgstr[1] "y"\n',
    "comment": '# c\x04d\n#~ msgid "a"\n#~ msgstr "x"\n',
    "previous fine, backslash before 4": '#~| msgid "p\\\\004q"\n#~ msgid "a"\n#~ msgstr "x"\n',
    "fine": '#, fuzzy\n#~| msgid "p"\n#~ msgid "a"\n#~ msgid_plural "as"\n#~ msgstr[0] "x"\n'
    '#~ msgstr[1] "y"\n',
}


def _obsolete_roads(original, document):
    """Each way a catalogue is written: the writer over a document read whole or streamed, the
    native writer of a whole document, the regeneration of `original` by `document`."""
    return {
        "write": lambda out: write.po(pavix.parse.po(str(original)), str(out)),
        "write streamed": lambda out: write.po(stream_po(str(original)), str(out)),
        "native write": lambda out: interchange.try_native_base_po_export(
            pavix.parse.po(str(original)), str(out)
        ),
        "regen": lambda out: write.regen.po(document, str(original), str(out)),
    }


@pytest.mark.parametrize("obsolete", OBSOLETE.values(), ids=OBSOLETE.keys())
def test_an_obsolete_entry_msgfmt_refuses_is_refused(obsolete, tmp_path):
    """By the writers and by a regeneration that changes a translation, named by its msgid; a
    regeneration that changes none gives the original back byte for byte."""
    original = _catalogue(tmp_path / "in.po", f'msgid "file"\nmsgstr ""\n\n{obsolete}')
    accepted = msgfmt_accepts(original)
    obsolete_msgid = polib.pofile(str(original)).obsolete_entries()[0].msgid
    output = tmp_path / "out.po"
    document = pavix.parse.po(str(original), progress=False)
    write.regen.po(document, str(original), str(output))
    assert output.read_bytes() == original.read_bytes()
    document.data["file"].target = "файл"
    for road, written in _obsolete_roads(original, document).items():
        output.write_text("kept", encoding="utf-8")
        if accepted:
            written(output)
            assert msgfmt_accepts(output), road
            continue
        with pytest.raises(ValueError, match="U\\+0004") as raised:
            written(output)
            pytest.fail(f"{road} wrote what msgfmt -c refuses")
        assert refused_units(raised.value) == [obsolete_msgid], road
        assert output.read_text(encoding="utf-8") == "kept", road
