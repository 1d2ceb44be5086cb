"""Empty msgids after the header and repeated messages on the native PO path: nothing is
dropped when a catalogue is read or converted, and every catalogue written holds each
msgctxt and msgid pair once. Judged by the gettext tools (msgfmt -c, msgcmp) and by Python's
own reading of the compiled catalogue (gettext.GNUTranslations)."""

import gettext
import shutil
import subprocess

import pytest
from pavix._nativeformat import PoReader
from writer_documents import document

from pavix import _nativeformat as native
from pavix.data.structure import Data

HEADER = (
    'msgid ""\n'
    'msgstr ""\n'
    '"Language: de\\n"\n'
    '"Content-Type: text/plain; charset=UTF-8\\n"\n'
    '"Content-Transfer-Encoding: 8bit\\n"\n'
    "\n"
)

# Valid for msgfmt: an empty msgid under a context, and under an empty context, is a message.
EMPTY_MSGIDS = HEADER + (
    "#. shown in the menu\n"
    'msgctxt "menu"\n'
    'msgid ""\n'
    'msgstr "Leer"\n'
    "\n"
    'msgid "a"\n'
    'msgstr "A"\n'
    "\n"
    '#~ msgctxt "old"\n'
    '#~ msgid ""\n'
    '#~ msgstr "weg"\n'
    "\n"
    'msgctxt ""\n'
    'msgid ""\n'
    'msgstr "z"\n'
)

# msgfmt refuses this one: the last entry repeats the header's key. Its translation and
# comment are still data.
HEADER_KEY_AGAIN = HEADER + ('msgid "a"\nmsgstr "A"\n\n# kept\nmsgid ""\nmsgstr "y"\n')


def gettext_tool(*args):
    return subprocess.run(
        [shutil.which(args[0]), *args[1:]], capture_output=True, text=True, check=False
    )


def compiled(path):
    """The messages gettext itself finds in the catalogue: msgfmt -c compiles it and Python's
    gettext reads the result (keys are msgctxt, EOT, msgid; the header is left out)."""
    mo = path.with_suffix(".mo")
    result = gettext_tool("msgfmt", "-c", "-o", str(mo), str(path))
    assert result.returncode == 0, result.stderr
    with mo.open("rb") as handle:
        catalog = gettext.GNUTranslations(handle)._catalog
    return {key: value for key, value in catalog.items() if key != ""}


def message_key(data):
    context = data.extensions.get("po_msgctxt")
    return data.source if context is None else f"{context}\x04{data.source}"


def read_with_reader(path):
    reader = PoReader(str(path), mode="gettext")
    pairs = []
    while batch := reader.read_batch(2):  # small batches: the entries straddle them
        pairs.extend(batch)
    return pairs


def read_with_materialize(path):
    return list(native.materialize_po(str(path), mode="gettext").data.items())


READERS = {"PoReader": read_with_reader, "materialize_po": read_with_materialize}


@pytest.fixture
def catalogue(tmp_path):
    def write(text, name="messages.po"):
        path = tmp_path / name
        path.write_text(text, encoding="utf-8")
        return path

    return write


@pytest.mark.parametrize("read", READERS.values(), ids=READERS.keys())
def test_empty_msgids_under_a_context_are_units(catalogue, read):
    path = catalogue(EMPTY_MSGIDS)
    pairs = read(path)
    assert {message_key(data): data.target for _, data in pairs} == compiled(path)
    assert [(uid, d.extensions["po_entry_index"]) for uid, d in pairs] == [
        ("po-0", "0"),
        ("a", "1"),
        ("po-2", "2"),
    ]
    assert [c.context for c in pairs[0][1].comments] == ["shown in the menu"]


@pytest.mark.parametrize("read", READERS.values(), ids=READERS.keys())
def test_an_empty_msgid_without_context_is_kept_and_numbered(catalogue, read):
    (_, a), (uid, data) = read(catalogue(HEADER_KEY_AGAIN))
    assert (a.source, a.target) == ("a", "A")
    assert uid == "po-1"  # an empty msgid names nothing
    assert (data.source, data.target, "po_msgctxt" in data.extensions) == ("", "y", False)
    assert [c.context for c in data.comments] == ["kept"]


@pytest.mark.parametrize("output_format", ["xliff", "tmx"])
def test_conversion_to_interchange_keeps_them(catalogue, tmp_path, output_format):
    path = catalogue(EMPTY_MSGIDS)
    middle = tmp_path / f"middle.{output_format}"
    back = tmp_path / "back.po"
    units = native.convert_interchange(str(path), str(middle), "po", output_format, mode="gettext")
    assert units == 3
    assert native.convert_interchange(str(middle), str(back), output_format, "po") == 3
    assert compiled(back) == compiled(path)
    for definitions, references in ((path, back), (back, path)):
        result = gettext_tool("msgcmp", str(definitions), str(references))
        assert result.returncode == 0, result.stderr


def test_materialize_then_export_round_trips(catalogue, tmp_path):
    path = catalogue(EMPTY_MSGIDS)
    out = tmp_path / "out.po"
    assert native.export_base_po(native.materialize_po(str(path)), str(out)) == 3
    assert compiled(out) == compiled(path)
    for definitions, references in ((path, out), (out, path)):
        result = gettext_tool("msgcmp", str(definitions), str(references))
        assert result.returncode == 0, result.stderr
    again = [(uid, d.source, d.target) for uid, d in read_with_materialize(out)]
    assert again == [(uid, d.source, d.target) for uid, d in read_with_materialize(path)]


def test_the_header_key_read_again_is_written_under_a_context(catalogue, tmp_path):
    out = tmp_path / "out.po"
    native.export_base_po(native.materialize_po(str(catalogue(HEADER_KEY_AGAIN))), str(out))
    assert compiled(out) == {"a": "A", "po-1\x04": "y"}


# Units as a user or a TMX/XLIFF file may hold them; each must become a message of its own.
REPEATS = {
    "empty source": {"u1": Data("", target="x")},
    "empty source twice": {"u1": Data("", target="x"), "u2": Data("", target="y")},
    "same source": {"Hello": Data("Hello", target="Hallo"), "hi": Data("Hello", target="Hi")},
    "same context and msgid": {
        "m1": Data("Open", target="Öffnen", extensions={"po_msgctxt": "menu"}),
        "m2": Data("Open", target="Auf", extensions={"po_msgctxt": "menu"}),
    },
    "made context taken": {
        "Hello": Data("Hello", target="1"),
        "x": Data("Hello", target="2", extensions={"po_msgctxt": "y"}),
        "y": Data("Hello", target="3"),
    },
}


@pytest.mark.parametrize("data", REPEATS.values(), ids=REPEATS.keys())
def test_export_writes_each_unit_as_its_own_message(tmp_path, data):
    out = tmp_path / "out.po"
    assert native.export_base_po(document(data), str(out)) == len(data)
    messages = compiled(out)  # msgfmt -c refuses a repeated message
    assert sorted(messages.values()) == sorted(d.target for d in data.values())
    # The unit ids come back: a unit whose msgid no longer names it carries its id.
    back = native.materialize_po(str(out))
    assert {uid: d.target for uid, d in back.data.items()} == {
        uid: d.target for uid, d in data.items()
    }


def test_interchange_export_keeps_repeated_units_as_they_are(tmp_path):
    data = {"Hello": Data("Hello", target="Hallo"), "hi": Data("Hello", target="Hi")}
    out = tmp_path / "out.xlf"
    doc = document(data, extensions={"input_format": "po"})
    assert native.export_base_po_interchange(doc, str(out), "xliff") == 2
    assert b"x-po-msgctxt" not in out.read_bytes()
