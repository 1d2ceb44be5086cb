"""XLIFF regeneration: targets filled on the streaming record rewriter, units keyed by the
reader's id rules, paired inline codes rebuilt as containers. lxml, xmllint and difflib are
the oracles."""

import difflib
import re
import shutil
import subprocess

import pytest
from lxml import etree

import pavix.parse
import pavix.parse.write.regen as regen
from pavix.data.structure import BaseStructure, CodePart, Data, TargetData, TargetTags, TextPart
from pavix.data.tag_types import TieData, TieType

NS = "{urn:oasis:names:tc:xliff:document:1.2}"


def _xmllint(path):
    if shutil.which("xmllint"):
        subprocess.run(["xmllint", "--noout", str(path)], check=True)


def test_corpus_round_trip(corpus, tmp_path):
    original = corpus / "xliff" / "glib20.pl.xlf"
    document = pavix.parse.xliff(str(original))
    filled = {}
    for number, (unit_id, unit) in enumerate(document.data.items()):
        if number % 2 and unit.tags is None:
            unit.target = "«" + unit.source
            filled[unit_id] = unit.target

    regen.xliff(document, original, tmp_path / "out.xlf", target_locale="pl")

    again = pavix.parse.xliff(str(tmp_path / "out.xlf"))
    assert list(again.data) == list(document.data)
    for unit_id, unit in again.data.items():
        assert unit.target == filled.get(unit_id, document.data[unit_id].target)
    _xmllint(tmp_path / "out.xlf")
    # Outside the targets nothing differs.
    before, after = (
        re.sub(r"<target([^>]*)>.*?</target>", r"<target\1/>", text, flags=re.S)
        for text in (
            original.read_text(encoding="utf-8"),
            (tmp_path / "out.xlf").read_text(encoding="utf-8"),
        )
    )
    changed = [
        line
        for line in difflib.unified_diff(before.splitlines(), after.splitlines(), n=0, lineterm="")
        if line[:1] in "+-" and not line.startswith(("+++", "---"))
    ]
    assert changed == []


FIXTURE = """<?xml version="1.0" encoding="UTF-8"?>
<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2">
<trans-unit id="outside"><source>O</source></trans-unit>
<file original="f1" source-language="en" target-language="de" datatype="plaintext"><body>
<trans-unit id="a"><source>A</source>
  <note>n</note></trans-unit>
<trans-unit><source>N1</source></trans-unit>
<trans-unit id=""><target state="needs-translation">old <x id="9"/> <!-- c --></target>
  <note>n</note></trans-unit>
</body></file>
<file original="f2" source-language="en" target-language="fr" datatype="plaintext"><body>
<trans-unit id="a"><source>A2</source></trans-unit>
<trans-unit><source>N3</source></trans-unit>
</body></file>
</xliff>
"""


def _unit_targets(path):
    tree = etree.parse(str(path))
    return [
        (unit.get("id"), etree.tostring(target, encoding="unicode", with_tail=False))
        for unit in tree.iter(f"{NS}trans-unit")
        for target in [unit.find(f"{NS}target")]
        if target is not None
    ]


def _fixture(tmp_path):
    original = tmp_path / "in.xlf"
    original.write_text(FIXTURE, encoding="utf-8")
    return original


def test_reader_keys_new_and_existing_targets(tmp_path):
    original = _fixture(tmp_path)
    keys = list(pavix.parse.xliff(str(original)).data)
    assert keys == ["outside", "a", "0", "0:0", "1:a", "1"]  # the reader's own ids
    units = {
        key: Data(key, targets={"de": TargetData(text=f"de {key}"), "fr": TargetData(text=key)})
        for key in keys
    }
    # A unit outside any file has no target language and no place for a translation: the
    # run fails naming it, before anything is written.
    with pytest.raises(ValueError, match="no place for the translation of unit 'outside'"):
        regen.xliff(BaseStructure("en", None, units), original, tmp_path / "out.xlf")
    assert not (tmp_path / "out.xlf").exists()
    units["outside"] = Data("O")
    # Each unit is written under its file's language; its text for the other has no place.
    with pytest.raises(ValueError, match="no place for the translation of unit 'a'"):
        regen.xliff(BaseStructure("en", None, units), original, tmp_path / "out.xlf")
    assert not (tmp_path / "out.xlf").exists()
    file_locales = {"a": "de", "0": "de", "0:0": "de", "1:a": "fr", "1": "fr"}
    own = {
        key: Data(key, targets={locale: unit.targets[locale]})
        for key, locale in file_locales.items()
        for unit in [units[key]]
    }
    regen.xliff(
        BaseStructure("en", None, {"outside": Data("O"), **own}), original, tmp_path / "out.xlf"
    )

    written = (tmp_path / "out.xlf").read_text(encoding="utf-8")
    assert '<trans-unit id="outside"><source>O</source></trans-unit>' in written
    assert "<source>A</source><target>de a</target>\n  <note>n</note>" in written
    # An existing target keeps its attributes; a unit without a source gets its first child.
    assert '<trans-unit id=""><target state="needs-translation">de 0:0</target>' in written
    assert (
        _unit_targets(tmp_path / "out.xlf")
        == [
            ("a", f'<target xmlns="{NS[1:-1]}">de a</target>'),
            (None, f'<target xmlns="{NS[1:-1]}">de 0</target>'),
            ("", f'<target xmlns="{NS[1:-1]}" state="needs-translation">de 0:0</target>'),
            ("a", f'<target xmlns="{NS[1:-1]}">1:a</target>'),  # second file: its language fr
            (None, f'<target xmlns="{NS[1:-1]}">1</target>'),
        ]
    )
    _xmllint(tmp_path / "out.xlf")

    regen.xliff(BaseStructure("en", None, units), original, tmp_path / "de.xlf", target_locale="de")
    assert _unit_targets(tmp_path / "de.xlf")[3][1].endswith(">de 1:a</target>")


CODES = (
    '<?xml version="1.0" encoding="UTF-8"?>\n'
    '<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2">'
    '<file original="f" source-language="en" target-language="de" datatype="plaintext">'
    '<body><trans-unit id="b"><source>Say <g id="1">it <x id="2"/> loud</g>!</source>'
    '<target>old <x id="2"/> text</target>after</trans-unit></body></file></xliff>'
)


def _regenerated_target(tmp_path, parts, tag_map):
    source = tmp_path / "codes.xlf"
    source.write_text(CODES, encoding="utf-8")
    tags = TargetTags(tag_map=tag_map, parts=parts)
    # The plain text holds each code's placeholder token, as the reader writes it.
    text = "".join(
        part.value
        if isinstance(part, TextPart)
        else tag_map[part.ref].attributes.get("pavix.placeholder.token", "")
        for part in parts
    )
    unit = Data("Say it loud!", targets={"de": TargetData(text=text, tags=tags)})
    regen.xliff(BaseStructure("en", "de", {"b": unit}), source, tmp_path / "out.xlf")
    _xmllint(tmp_path / "out.xlf")
    written = (tmp_path / "out.xlf").read_text(encoding="utf-8")
    return written[written.index("<target>") : written.index("</trans-unit>")]


def test_inline_codes_rebuilt_as_containers(tmp_path):
    (tmp_path / "codes.xlf").write_text(CODES, encoding="utf-8")
    # The codes as the reader records them; the translation moves the pair to the front.
    tags = pavix.parse.xliff(str(tmp_path / "codes.xlf")).data["b"].tags
    parts = list(tags.source_parts)
    codes = [part for part in parts if isinstance(part, CodePart)]
    assert len(codes) == 3
    moved = [codes[0], TextPart("es "), codes[1], TextPart(" laut"), codes[2], TextPart("Sag!")]
    moved += [TextPart("?")]

    target = _regenerated_target(tmp_path, moved, tags.source_tag_map)

    assert target == '<target><g id="1">es <x id="2"/> laut</g>Sag!?</target>after'


@pytest.mark.parametrize(
    "parts, expected",
    [
        # A code without a markup name of its own is a ph carrying its id.
        ([TextPart("a"), CodePart("c"), TextPart("b")], '<target>a<ph id="c7"/>b</target>'),
        # An empty text still gives the target content.
        ([TextPart("")], "<target></target>"),
    ],
)
def test_payload_parts(tmp_path, parts, expected):
    tie = TieData(id="c7", type=TieType.CUSTOM_OPEN, attributes={}, original_name=None)
    assert _regenerated_target(tmp_path, parts, {"c": tie}) == expected + "after"


PREFIXED_CODES = (
    '<?xml version="1.0" encoding="UTF-8"?>\n'
    '<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2" xmlns:o="urn:o">'
    '<file original="f" source-language="en" target-language="de" datatype="plaintext">'
    '<body><trans-unit id="b"><source>Say <g id="1" xml:lang="de" o:x="y">it</g> '
    '<o:q id="5"/>!</source></trans-unit></body></file></xliff>'
)


def _translated_as_source(tmp_path, text):
    source = tmp_path / "prefixed.xlf"
    source.write_text(text, encoding="utf-8")
    document = pavix.parse.xliff(str(source))
    unit = document.data["b"]
    tags = TargetTags(tag_map=unit.tags.source_tag_map, parts=list(unit.tags.source_parts))
    unit.targets = {"de": TargetData(text=unit.source, tags=tags)}
    regen.xliff(document, source, tmp_path / "out.xlf")
    return tmp_path / "out.xlf"


def test_codes_with_prefixed_names_keep_their_namespaces(tmp_path):
    output = _translated_as_source(tmp_path, PREFIXED_CODES)
    _xmllint(output)
    target = etree.parse(str(output)).find(f".//{NS}target")
    g, q = list(target)
    assert (g.tag, dict(g.attrib), g.text) == (
        f"{NS}g",
        {"id": "1", "{http://www.w3.org/XML/1998/namespace}lang": "de", "{urn:o}x": "y"},
        "it",
    )
    assert (q.tag, q.tail, target.text) == ("{urn:o}q", "!", "Say ")


def test_code_name_with_an_undeclared_prefix_is_refused(tmp_path):
    # The code's prefix is declared on its source only, so it is not in force at the target.
    text = PREFIXED_CODES.replace(' xmlns:o="urn:o">', ">").replace(
        "<source>", '<source xmlns:o="urn:o">'
    )
    with pytest.raises(ValueError, match="inline code name 'o:x' uses an undeclared prefix"):
        _translated_as_source(tmp_path, text)
    assert not (tmp_path / "out.xlf").exists()


@pytest.mark.parametrize(
    "target_language, document_locale, kept, expected",
    [
        ("", "de", "de", "Hallo"),  # no language on the file: the document's target locale
        (' target-language="fr"', "de", "fr", "Salut"),  # the file's language wins over it
        ("", None, "de fr", "Hallo"),  # neither: the unit's legacy target
    ],
)
def test_locale_falls_back_to_the_document(
    tmp_path, target_language, document_locale, kept, expected
):
    original = tmp_path / "in.xlf"
    original.write_text(
        f'<xliff version="1.2" xmlns="{NS[1:-1]}"><file original="f"{target_language}><body>'
        '<trans-unit id="a"><source>Hello</source></trans-unit></body></file></xliff>',
        encoding="utf-8",
    )
    texts = {"de": "Hallo", "fr": "Salut"}

    def document(locales, legacy):
        # The legacy target is the "de" translation: a different one would be a second "de"
        # text.
        targets = {locale: TargetData(text=texts[locale]) for locale in locales}
        return BaseStructure("en", document_locale, {"a": Data("Hello", legacy, targets=targets)})

    kept = kept.split()
    regen.xliff(document(kept, "Hallo" if "de" in kept else None), original, tmp_path / "out.xlf")
    assert etree.parse(str(tmp_path / "out.xlf")).findtext(f".//{NS}target") == expected
    if document_locale is not None:
        # A text for the other locale, in its entry or in the legacy target (the document's
        # locale), has no place in the file: the run is refused.
        for locales in (["de", "fr"], ["fr"]):
            with pytest.raises(ValueError, match="no place for the translation of unit 'a'"):
                regen.xliff(document(locales, "Hallo"), original, tmp_path / "refused.xlf")
            assert not (tmp_path / "refused.xlf").exists()


XLIFF2 = "urn:oasis:names:tc:xliff:document:2.0"
ROOTS = {
    "2.0 namespace": (f'<xliff xmlns="{XLIFF2}" version="2.0" srcLang="en" trgLang="pl">', True),
    "2.0 version without a namespace": ('<xliff version="2.0">', True),
    "1.2 namespace with a foreign version attribute": (
        '<xliff xmlns="urn:oasis:names:tc:xliff:document:1.2" version="1.2" '
        'xmlns:its="http://www.w3.org/2005/11/its" its:version="2.0">',
        False,
    ),
}


@pytest.mark.parametrize("root, refused", ROOTS.values(), ids=ROOTS.keys())
def test_xliff_2_is_refused_before_anything_is_written(tmp_path, root, refused):
    original = tmp_path / "in.xlf"
    original.write_text(
        f'<?xml version="1.0"?>\n{root}<file id="f" original="f" source-language="en" '
        'target-language="pl"><body><trans-unit id="a"><source>Hi</source></trans-unit>'
        "</body></file></xliff>\n",
        encoding="utf-8",
    )
    document = BaseStructure("en", "pl", {"a": Data("Hi", target="Cześć")})
    output = tmp_path / "out.xlf"
    if refused:
        with pytest.raises(ValueError, match=f"^{re.escape(str(original))}: XLIFF 2.0 originals"):
            regen.xliff(document, original, output)
        assert not output.exists()
    else:
        regen.xliff(document, original, output)
        assert etree.parse(str(output)).findtext(f".//{NS}target") == "Cześć"


def test_real_xliff_2_files_are_refused(corpus, tmp_path):
    files = [
        path
        for path in sorted((corpus / "peers" / "xliff").glob("*/*"))
        if XLIFF2.encode() in path.read_bytes()[:4096]
    ]
    assert files
    for path in files:
        document = BaseStructure("en", "pl", {})
        with pytest.raises(ValueError, match="XLIFF 2.0 originals cannot be regenerated"):
            regen.xliff(document, path, tmp_path / "out.xlf")
        assert not (tmp_path / "out.xlf").exists(), path


XLIFF_11 = """<?xml version="1.0" encoding="UTF-8"?>
<xliff version="1.1" xmlns="urn:oasis:names:tc:xliff:document:1.1">
  <file original="f" source-language="en" target-language="de" datatype="plaintext">
    <body>
      <trans-unit id="new">
        <source>Open</source>
      </trans-unit>
      <trans-unit id="empty">
        <source>Close</source>
        <target/>
      </trans-unit>
      <trans-unit id="kept" resname="k&#10;v">
        <source>Keep &apos;&#128076;&apos;</source>
        <target state="translated">Behalte &apos;&#128076;&apos;</target>
      </trans-unit>
    </body>
  </file>
</xliff>
"""


def test_translate_toolkit_reads_the_translations_of_a_regenerated_xliff_1_1_file(tmp_path):
    from translate.storage import factory

    original, output = tmp_path / "in.xlf", tmp_path / "out.xlf"
    original.write_text(XLIFF_11, encoding="utf-8")
    document = pavix.parse.xliff(str(original))
    document.data["new"].target = "Öffnen"
    document.data["empty"].target = "Schließen"

    regen.xliff(document, original, output)

    _xmllint(output)
    store = factory.getobject(str(output))
    assert {unit.getid().split("\x04")[-1]: unit.target for unit in store.units} == {
        "new": "Öffnen",
        "empty": "Schließen",
        "kept": "Behalte '\U0001f44c'",
    }
    # The new target stands on a line of its own after the source; the unit nobody changed
    # keeps its character references and attribute line break.
    written = output.read_text(encoding="utf-8")
    assert "<source>Open</source>\n        <target>Öffnen</target>\n" in written
    assert "<target>Schließen</target>" in written
    assert XLIFF_11[XLIFF_11.index('      <trans-unit id="kept"') :] in written
