"""The translations of the issue's catalogues, with their placeholders in another order, in
another form or fewer than the source's, through the PO writer and regeneration, and the
corpus's XLIFF and TMX files written back unchanged. Arguments are read by arguments.py,
translations by polib and lxml."""

from __future__ import annotations

import re
from collections import Counter

import polib
import pytest
from arguments import arguments
from lxml import etree

import pavix
from pavix.parse import write

# (flag, msgid, old msgstr)
CASES = [
    ("c-format", "%I:%M:%S %p", "%I:%M:%S"),  # fewer placeholders than the source
    ("c-format", 'unexpected directory entry "%s" found in %s', 'в %2$s найден "%1$s"'),
    (
        "python-format",
        "%(model_name)s with this %(field_label)s already exists.",
        "%(field_label)s для %(model_name)s уже существует.",
    ),
    ("c-format", "%a %b %e", "%a %b %-d"),
    ("python-brace-format", "{0} of {1}", "{1} из {0}"),
    ("python-brace-format", "{count} files in {folder}", "в {folder}: {count}"),
]


def _po(path, cases):
    body = 'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n"Language: de\\n"\n'
    for flag, msgid, msgstr in cases:
        quoted = [text.replace("\\", "\\\\").replace('"', '\\"') for text in (msgid, msgstr)]
        body += f'\n#, {flag}\nmsgid "{quoted[0]}"\nmsgstr "{quoted[1]}"\n'
    path.write_text(body, encoding="utf-8")
    return path


@pytest.fixture
def catalogue(tmp_path):
    return _po(tmp_path / "in.po", CASES)


def _msgstrs(path):
    return {entry.msgid: entry.msgstr for entry in polib.pofile(str(path))}


@pytest.mark.parametrize("regenerate", [False, True], ids=["write", "regen"])
def test_a_translation_made_of_the_source_tokens_keeps_the_source_arguments(
    catalogue, regenerate, tmp_path
):
    document = pavix.parse.po(str(catalogue))
    for unit in document.data.values():
        unit.target = "[xx] " + unit.source
    output = tmp_path / "out.po"
    if regenerate:
        write.regen.po(document, str(catalogue), str(output))
    else:
        write.po(document, str(output))
    written = _msgstrs(output)
    assert sorted(written) == sorted(msgid for _, msgid, _ in CASES)
    for msgid, msgstr in written.items():
        assert msgstr.startswith("[xx] "), msgid
        assert arguments(msgstr[5:]) == arguments(msgid), (msgid, msgstr)
    # Where the old translation has a placeholder, its own form is written.
    assert {msgid: written[msgid] for msgid in OWN_FORMS} == OWN_FORMS


# The msgstr written for "[xx] " + the source: the old translation's form of a placeholder
# where it differs from the source's by its number only ("%1$s" for "%s"), the source's where
# the old translation wrote another directive ("%-d" is not "%e").
OWN_FORMS = {
    "%I:%M:%S %p": "[xx] %I:%M:%S %p",
    'unexpected directory entry "%s" found in %s': (
        '[xx] unexpected directory entry "%1$s" found in %2$s'
    ),
    "%a %b %e": "[xx] %a %b %e",
}


@pytest.mark.parametrize("regenerate", [False, True], ids=["write", "regen"])
def test_an_unchanged_translation_is_written_byte_for_byte(catalogue, regenerate, tmp_path):
    output = tmp_path / "out.po"
    if regenerate:
        write.regen.po(pavix.parse.po(str(catalogue)), str(catalogue), str(output))
    else:
        write.po(pavix.parse.po(str(catalogue)), str(output))
    assert _msgstrs(output) == {msgid: msgstr for _, msgid, msgstr in CASES}


TOKEN = re.compile(r"\{PAVIX_P[0-9]+\}")


def _reversed_tokens(text):
    tokens = TOKEN.findall(text)
    swap = dict(zip(tokens, reversed(tokens), strict=True))
    return TOKEN.sub(lambda match: swap[match.group(0)], text)


# (flag, msgid, old msgstr, the msgstr written with the old translation's tokens reversed)
MOVED = [
    ("c-format", "%s of %d", "%s de %d", "%2$d de %1$s"),
    ("c-format", "%s: %s", "%2$s : %1$s", "%1$s : %2$s"),
    ("c-format", "%s %s %d", "%s %s %d", "%3$d %2$s %1$s"),
    ("python-format", "%(a)s or %(b)s", "%(a)s ou %(b)s", "%(b)s ou %(a)s"),
    ("python-brace-format", "{} and {}", "{} et {}", "{1} et {0}"),
    ("python-brace-format", "{0} and {1}", "{0} et {1}", "{1} et {0}"),
]


@pytest.mark.parametrize(("flag", "msgid", "old", "written"), MOVED)
def test_moved_tokens_take_their_arguments_along(flag, msgid, old, written, tmp_path):
    path = _po(tmp_path / "in.po", [(flag, msgid, old)])
    document = pavix.parse.po(str(path))
    (unit,) = document.data.values()
    unit.target = _reversed_tokens(unit.target)
    write.po(document, str(tmp_path / "out.po"))
    assert _msgstrs(tmp_path / "out.po") == {msgid: written}
    moved = arguments(old)
    assert arguments(written) == tuple(list(reversed(found)) for found in moved)


@pytest.mark.parametrize(
    ("flag", "msgid", "old"),
    [("python-format", "%s of %d", "%s de %d"), ("lua-format", "%s of %d", "%s de %d")],
)
def test_a_keyless_placeholder_that_cannot_name_its_argument_is_not_moved(
    flag, msgid, old, tmp_path
):
    path = _po(tmp_path / "in.po", [(flag, msgid, old)])
    document = pavix.parse.po(str(path))
    ((unit_id, unit),) = document.data.items()
    unit.target = _reversed_tokens(unit.target)
    output = tmp_path / "out.po"
    message = (
        f"nothing was written to {str(output)!r}: "
        f'unit "{unit_id}", target: translated target moves projected placeholder token '
        '"{PAVIX_P2}", whose placeholder takes its argument from its place and cannot name it: '
        "keep such placeholders in the order of the source, or give the source placeholders "
        "that name or number their arguments"
    )
    with pytest.raises(ValueError, match="^" + re.escape(message) + "$"):
        write.po(document, str(output))
    assert not output.exists()


XLIFF = "{urn:oasis:names:tc:xliff:document:1.2}"


def _xml_translations(path):
    """Every (source, target) text pair of an XLIFF or TMX file, as lxml reads it."""
    root = etree.parse(str(path)).getroot()
    pairs = Counter()
    if root.tag == "tmx":
        source_language = root.find("header").get("srclang")
        for tu in root.iter("tu"):
            texts = {
                tuv.get("{http://www.w3.org/XML/1998/namespace}lang"): etree.tostring(
                    tuv.find("seg"), encoding="unicode", with_tail=False
                )
                for tuv in tu.iter("tuv")
            }
            source = texts.pop(source_language, None)
            pairs.update((source, target) for target in texts.values())
        return pairs
    namespace = root.tag[: root.tag.index("}") + 1]
    for unit in root.iter(namespace + "trans-unit"):
        target = unit.find(namespace + "target")
        if target is not None:
            pairs[("".join(unit.find(namespace + "source").itertext()), _inner(target))] += 1
    return pairs


def _inner(element):
    """The element's content as written, without the element's own tag."""
    return (element.text or "") + "".join(
        etree.tostring(child, encoding="unicode") for child in element
    )


@pytest.mark.parametrize("kind", ["xliff", "tmx"])
def test_an_unchanged_xliff_or_tmx_file_keeps_every_translation(kind, corpus, tmp_path):
    (path,) = sorted((corpus / kind).iterdir())
    document = getattr(pavix.parse, kind)(str(path))
    output = tmp_path / f"out.{kind}"
    getattr(write, kind)(document, str(output))
    before, after = _xml_translations(path), _xml_translations(output)
    assert sum(before.values()) > 1000
    assert before - after == Counter()


@pytest.mark.parametrize("regenerate", [False, True], ids=["write", "regen"])
def test_an_edit_of_the_old_translation_keeps_its_placeholders(catalogue, regenerate, tmp_path):
    # Its tokens are the old translation's, fewer than the source's for "%I:%M:%S".
    document = pavix.parse.po(str(catalogue))
    for unit in document.data.values():
        unit.target = "NEW " + unit.target
    output = tmp_path / "out.po"
    if regenerate:
        write.regen.po(document, str(catalogue), str(output))
    else:
        write.po(document, str(output))
    assert _msgstrs(output) == {msgid: "NEW " + msgstr for _, msgid, msgstr in CASES}
