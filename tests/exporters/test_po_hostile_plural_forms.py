"""Crafted Plural-Forms headers, read and written in a child process of their own: a reader
refuses an expression nested past its bound, naming the file, and never overflows its stack;
every writer (the PO writer from a document's header or from the rule its units carry, and the
PO regeneration) refuses each header `msgfmt -c` refuses, naming the file, and writes nothing.
msgfmt -c judges the same header in a catalogue polib writes."""

from __future__ import annotations

import json
import subprocess
import sys

import polib
import pytest
from gettext_judge import msgfmt_accepts

import pavix
from pavix.data.structure import BaseStructure, StreamingStructure

# Nested past the readers' bound before anything else stops them: refused as they are read.
DEEP = {
    **{f"{count:,} !": "!" * count + "n" for count in (100_000, 1_000_000)},
    "10,000 parentheses": "(" * 10_000 + "n != 1" + ")" * 10_000,
    "5,000 ternaries": "n == 1 ? 0 : " * 5_000 + "1",
    "5,000 ternaries in parentheses": "(n == 1 ? 0 : " * 5_000 + "1" + ")" * 5_000,
}
# Operators gettext has no unary form of: nothing to descend into, the header is unusable.
UNREAD = {f"{count:,} {op}": op * count + "n" for count in (100_000, 1_000_000) for op in "-~"}
UNUSABLE = {
    "n/0": "n/0",
    "n%0": "n%0",
    "n + 5": "n + 5",
    "n - 5": "n - 5",
    "unknown variable": "x",
    "syntax error": "n !=",
    "empty expression": " ",
}
HEADERS = {
    **{name: f"nplurals=2; plural={expression};" for name, expression in DEEP.items()},
    **{name: f"nplurals=2; plural={expression};" for name, expression in UNREAD.items()},
    **{name: f"nplurals=2; plural={expression};" for name, expression in UNUSABLE.items()},
    "nplurals=1000000000": "nplurals=1000000000; plural=(n != 1);",
}
CATALOGUE = (
    'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n"Language: de\\n"\n'
    '"Plural-Forms: {}\\n"\n\n'
    'msgid "Open"\nmsgstr ""\n\n'
    'msgid "%d file"\nmsgid_plural "%d files"\nmsgstr[0] ""\nmsgstr[1] ""\n'
)
SANE = "nplurals=2; plural=(n != 1);"

# Runs in the child: each road on the catalogue at argv[1], whose sane copy is argv[2], with
# the header in the file argv[3]; prints what each road raised (its type and message) or
# "written".
CHILD = """
import json, os, sys
import pavix
from pavix.data.structure import BaseStructure, Data, Plural
from pavix._reading.native_gateway import try_native_base_po_export
from pavix.parsers.po.extraction import PoExtractor

hostile, sane = sys.argv[1:3]
with open(sys.argv[3], encoding="utf-8") as stream:
    header = stream.read()
folder = os.path.dirname(hostile)

def outcome(road):
    try:
        road()
    except Exception as error:
        return [type(error).__name__, str(error)]
    return ["written", ""]

def translated(document):
    for unit in document.data.values():
        unit.target = "Dateien" if unit.plural is not None else "Offen"
    return document

def header_document(output, whole=False):
    document = translated(pavix.parse.po(sane, progress=False))
    document.extensions["po_metadata_json"] = json.dumps({"Plural-Forms": header})
    if whole:
        # The writer of a whole document, which keeps its entries in memory.
        assert try_native_base_po_export(document, output, mode="gettext") is not None
    else:
        pavix.parse.write.po(document, output)

def carried_rule(output):
    units = {
        "n": Data("%d file", target="Datei", plural=Plural("%d files",
                  extensions={"gettext_plural_forms": header})),
        "n[1]": Data("%d files", target="Dateien", plural=Plural("%d files",
                     extensions={"gettext_plural_forms": header})),
    }
    pavix.parse.write.po(BaseStructure("en", "de", data=units), output)

def regenerated(output):
    document = translated(pavix.parse.po(sane, progress=False))
    pavix.parse.write.regen.po(document, hostile, output)

roads = {
    "parse": lambda: pavix.parse.po(hostile, progress=False),
    "stream": lambda: list(pavix.stream.po(hostile).items),
    "extractor": lambda: list(PoExtractor(hostile).extract()),
    "write header": lambda: header_document(os.path.join(folder, "header.out.po")),
    "write whole": lambda: header_document(os.path.join(folder, "whole.out.po"), whole=True),
    "write carried": lambda: carried_rule(os.path.join(folder, "carried.out.po")),
    "regen": lambda: regenerated(os.path.join(folder, "regen.out.po")),
}
print(json.dumps({name: outcome(road) for name, road in roads.items()}))
"""


def _roads(tmp_path, header):
    hostile = tmp_path / "hostile.po"
    hostile.write_text(CATALOGUE.format(header), encoding="utf-8")
    sane = tmp_path / "sane.po"
    sane.write_text(CATALOGUE.format(SANE), encoding="utf-8")
    (tmp_path / "header.txt").write_text(header, encoding="utf-8")
    done = subprocess.run(
        [sys.executable, "-c", CHILD, str(hostile), str(sane), str(tmp_path / "header.txt")],
        capture_output=True,
        text=True,
        timeout=600,
    )
    assert done.returncode == 0, done.stderr[-2000:]
    return hostile, json.loads(done.stdout)


def _polib_verdict(tmp_path, header) -> bool:
    """Whether msgfmt -c takes the catalogue translated, as polib writes it."""
    catalogue = polib.pofile(CATALOGUE.format(header))
    for entry in catalogue:
        if entry.msgid_plural:
            entry.msgstr_plural = {0: "Datei", 1: "Dateien"}
        else:
            entry.msgstr = "Offen"
    catalogue.save(str(tmp_path / "polib.po"))
    return msgfmt_accepts(tmp_path / "polib.po")


@pytest.mark.parametrize("name", HEADERS)
def test_a_hostile_header_is_refused_naming_the_file_on_every_road(tmp_path, name):
    header = HEADERS[name]
    assert not _polib_verdict(tmp_path, header)
    hostile, outcomes = _roads(tmp_path, header)
    for road in ("parse", "stream", "extractor"):
        kind, message = outcomes[road]
        if name in DEEP:
            assert kind == "ValueError", (road, kind, message)
            assert f"{hostile}: the Plural-Forms expression of its header nests more than" in (
                message
            ), (road, message)
        elif road != "extractor":
            # The reader knows the rule as one gettext cannot use.
            assert kind == "written", (road, kind, message)
        else:
            # The extractor places forms by their categories under the catalogue's rule: one
            # it cannot evaluate is refused.
            assert kind in ("written", "GettextPluralError"), (road, kind, message)
    for road, output in (
        ("write header", "header.out.po"),
        ("write whole", "whole.out.po"),
        ("write carried", "carried.out.po"),
        ("regen", "regen.out.po"),
    ):
        kind, message = outcomes[road]
        assert kind == "ValueError", (road, kind, message)
        # The regeneration reads the original first: past the bound, the original is named.
        named = hostile if road == "regen" and name in DEEP else tmp_path / output
        assert str(named) in message, (road, message)
        assert not (tmp_path / output).exists(), road
        if name in DEEP:
            # pavix's own bound, which msgfmt does not share, is what the refusal says.
            assert "nests more than 256 levels deep" in message, (road, message)
            assert "msgfmt -c would refuse" not in message, (road, message)


@pytest.mark.parametrize("name", [*UNUSABLE, "nplurals=1000000000"])
def test_a_regeneration_changing_a_singular_message_refuses_an_unusable_header(tmp_path, name):
    # The plural message is left as it stands; msgfmt -c still refuses the catalogue written.
    path = tmp_path / "unusable.po"
    path.write_text(
        CATALOGUE.format(HEADERS[name]).replace(
            'msgstr[0] ""\nmsgstr[1] ""', 'msgstr[0] "Datei"\nmsgstr[1] "Dateien"'
        ),
        encoding="utf-8",
    )
    assert not msgfmt_accepts(path)
    document = pavix.parse.po(str(path), progress=False)
    document.data["Open"].target = "Offen"
    output = tmp_path / "regen.out.po"
    with pytest.raises(ValueError) as raised:
        pavix.parse.write.regen.po(document, str(path), str(output))
    assert str(output) in str(raised.value)
    assert not output.exists()
    # Changing nothing gives the catalogue back as it stands.
    pavix.parse.write.regen.po(pavix.parse.po(str(path)), str(path), str(output))
    assert output.read_bytes() == path.read_bytes()


@pytest.mark.parametrize("name", [*UNUSABLE, "nplurals=1000000000"])
def test_units_carry_an_unusable_rule_and_every_writer_refuses_them(tmp_path, name):
    # Headers gettext cannot use but which nest nothing are read, and their forms carry them
    # as the file said: a document of one's own, or a stream's units in a stream of one's
    # own, is refused as the parsed catalogue is, naming the file.
    assert not _polib_verdict(tmp_path, HEADERS[name])
    path = tmp_path / "unusable.po"
    path.write_text(CATALOGUE.format(HEADERS[name]), encoding="utf-8")
    document = pavix.parse.po(str(path), progress=False)
    carried = {
        unit.plural.extensions.get("gettext_plural_forms")
        for unit in document.data.values()
        if unit.plural is not None
    }
    assert carried == {HEADERS[name]}, name

    def translated(items):
        for unit_id, unit in items:
            unit.target = "Dateien" if unit.plural is not None else "Offen"
            yield unit_id, unit

    documents = {
        "parsed": lambda: _translated_parsed(path),
        "own": lambda: BaseStructure("en", "de", dict(translated(document.data.items()))),
        "stream": lambda: StreamingStructure(
            "en", "de", translated(pavix.stream.po(str(path)).items)
        ),
    }
    for road, made in documents.items():
        output = tmp_path / f"{road}.out.po"
        with pytest.raises(ValueError) as raised:
            pavix.parse.write.po(made(), str(output))
        assert str(output) in str(raised.value), (road, str(raised.value))
        assert not output.exists(), road


def _translated_parsed(path):
    document = pavix.parse.po(str(path), progress=False)
    for unit in document.data.values():
        unit.target = "Dateien" if unit.plural is not None else "Offen"
    return document


def _nested(kind, depth):
    if kind == "parentheses":
        return "(" * depth + "n != 1" + ")" * depth
    return "!" * depth + "n"


@pytest.mark.parametrize("kind", ["parentheses", "!"])
def test_an_expression_nested_to_the_bound_is_read_and_one_level_more_refused(tmp_path, kind):
    # The whole expression is the first level, each "(" or "!" one more: 256 levels in all.
    path = tmp_path / "deep.po"
    path.write_text(CATALOGUE.format(f"nplurals=2; plural={_nested(kind, 255)};"), "utf-8")
    assert msgfmt_accepts(path)
    document = pavix.parse.po(str(path), progress=False)
    rules = {
        unit.plural.extensions.get("gettext_plural_forms")
        for unit in document.data.values()
        if unit.plural is not None
    }
    assert rules == {f"nplurals=2; plural={_nested(kind, 255)};"}
    for unit in document.data.values():
        unit.target = "Dateien" if unit.plural is not None else "Offen"
    pavix.parse.write.po(document, str(tmp_path / "out.po"))
    assert msgfmt_accepts(tmp_path / "out.po")

    path.write_text(CATALOGUE.format(f"nplurals=2; plural={_nested(kind, 256)};"), "utf-8")
    with pytest.raises(ValueError, match="nests more than 256 levels deep") as raised:
        pavix.parse.po(str(path), progress=False)
    assert str(path) in str(raised.value)
