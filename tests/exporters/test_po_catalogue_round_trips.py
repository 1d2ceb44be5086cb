"""A catalogue written as XLIFF or TMX by the public writers comes back as the native
converter brings it back, and as it was, judged by polib, translate-toolkit and msgfmt."""

import shutil
import subprocess

import polib
import pytest
from gettext_judge import msgfmt_accepts, refused_units
from lxml import etree
from translate.storage.tmx import tmxfile
from translate.storage.xliff import xlifffile

import pavix
from pavix import _nativeformat
from pavix.parse import write

XLIFF = "{urn:oasis:names:tc:xliff:document:1.2}"
FORMATS = ("xliff", "tmx")

CATALOGUE = r"""# Translator's note on the file.
msgid ""
msgstr ""
"Project-Id-Version: demo 1.0\n"
"Language: ru\n"
"MIME-Version: 1.0\n"
"Content-Type: text/plain; charset=UTF-8\n"
"Content-Transfer-Encoding: 8bit\n"
"Plural-Forms: nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && "
"(n%100<10 || n%100>=20) ? 1 : 2);\n"

# A translator's comment.
#. An extracted comment.
#: src/main.c:10 src/other.c:22
#, fuzzy, c-format
#| msgid "Open %s file"
msgid "Open %s"
msgstr "Открыть %s"

msgctxt "menu"
msgid "File"
msgstr "Файл"

msgctxt "verb"
msgid "File"
msgstr "Подать"

#, c-format
msgid "%d file"
msgid_plural "%d files"
msgstr[0] "%d файл"
msgstr[1] "%d файла"
msgstr[2] "%d файлов"

msgid "Untranslated"
msgstr ""
"""


def _entries(path):
    catalogue = polib.pofile(str(path))
    entries = {
        (e.msgctxt, e.msgid): (
            e.msgid_plural,
            e.msgstr,
            dict(e.msgstr_plural),
            sorted(e.flags),
            e.occurrences,
            e.comment,
            e.tcomment,
            e.previous_msgid,
            e.previous_msgctxt,
            e.previous_msgid_plural,
        )
        for e in catalogue
        if not e.obsolete
    }
    return entries, catalogue.metadata.get("Plural-Forms")


def _sample(corpus):
    peers = sorted((corpus / "peers" / "po").glob("*/*.po"))
    return sorted((corpus / "po").glob("*.po")) + peers[::15]


def _given_locale(source):
    """The locale a catalogue naming no language is given: TMX needs one for its
    translations, and refuses them without it."""
    return None if polib.pofile(str(source)).metadata.get("Language", "").strip() else "xx"


def _public_round_trip(source, fmt, folder):
    """The catalogue through the public writer; back through the converter and through the
    public reader and PO writer. Returns the file written and the refusal of the way back,
    if any."""
    written = folder / f"public.{fmt}"
    document = pavix.parse.po(str(source), target_locale=_given_locale(source))
    getattr(write, fmt)(document, str(written))
    try:
        _nativeformat.convert_interchange(str(written), str(folder / "converted.po"), fmt, "po")
        write.po(getattr(pavix.parse, fmt)(str(written)), str(folder / "public.po"))
    except ValueError as error:
        return written, error
    return written, None


@pytest.mark.parametrize("fmt", FORMATS)
def test_public_writers_keep_what_the_converter_keeps(corpus, fmt, tmp_path):
    sample = _sample(corpus)
    assert len(sample) > 100
    written = []
    for number, source in enumerate(sample):
        folder = tmp_path / str(number)
        folder.mkdir()
        public_file, public_refusal = _public_round_trip(source, fmt, folder)
        written.append(public_file)
        _nativeformat.convert_interchange(
            str(source),
            str(folder / f"native.{fmt}"),
            "po",
            fmt,
            target_language=_given_locale(source),
            mode="auto",
        )
        try:
            _nativeformat.convert_interchange(
                str(folder / f"native.{fmt}"), str(folder / "native.po"), fmt, "po"
            )
        except ValueError as error:
            # A catalogue that holds forms past its own nplurals (which msgfmt -c refuses as
            # it stands) is refused naming them, not written without them.
            assert not msgfmt_accepts(source), source.name
            assert "is past the nplurals" in str(error), source.name
            assert refused_units(error), source.name
            # The public writer keeps those forms as units too, refused on the way back.
            assert public_refusal is not None, source.name
            assert refused_units(public_refusal), source.name
            continue
        assert public_refusal is None, (source.name, str(public_refusal)[:300])
        native = _entries(folder / "native.po")
        assert _entries(folder / "converted.po") == native, source.name
        public = _entries(folder / "public.po")
        if _given_locale(source):
            # The PO writer gives the catalogue the plural rule of the locale it was given.
            public, native = public[0], native[0]
        assert public == native, source.name
    result = subprocess.run(
        ["xmllint", "--noout", *map(str, written)], capture_output=True, text=True
    )
    assert result.returncode == 0, result.stderr[:2000]


@pytest.mark.parametrize("fmt", FORMATS)
def test_catalogue_comes_back_as_it_was(fmt, tmp_path):
    source = tmp_path / "ru.po"
    source.write_text(CATALOGUE, encoding="utf-8")
    written, refusal = _public_round_trip(source, fmt, tmp_path)
    assert refusal is None, refusal
    original = _entries(source)
    assert _entries(tmp_path / "public.po") == original
    assert _entries(tmp_path / "converted.po") == original
    back = polib.pofile(str(tmp_path / "public.po"))
    assert back.find("Open %s").fuzzy  # a fuzzy translation never comes back as final
    if shutil.which("msgfmt"):
        subprocess.run(["msgfmt", "-c", "-o", "/dev/null", str(tmp_path / "public.po")], check=True)
    if fmt == "xliff":
        store = xlifffile.parsefile(str(written))
        assert store.findunit("Open %s").target == "Открыть %s"
        root = etree.parse(str(written)).getroot()
        assert all(f.get("source-language") for f in root.iter(XLIFF + "file"))
        states = {
            "".join(unit.find(XLIFF + "source").itertext()): unit.find(XLIFF + "target").get(
                "state"
            )
            for unit in root.iter(XLIFF + "trans-unit")
            if unit.find(XLIFF + "target") is not None
        }
        final = {"translated", "final", "signed-off"}
        assert states.pop("Open %s") not in final
        assert set(states.values()) <= final
    else:
        store = tmxfile.parsefile(str(written))
        assert {unit.source for unit in store.units} >= {"Open %s", "File", "Untranslated"}
        assert etree.parse(str(written)).getroot().find("header").get("srclang")
