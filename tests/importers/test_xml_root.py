"""The root element check of the TMX and XLIFF imports."""

import pytest
from lxml import etree

from pavix import importers

TMX_BODY = b'<tmx version="1.4"><header srclang="en"/><body/></tmx>'

# Well-formed documents: lxml's root element is the oracle.
WELL_FORMED = {
    "declaration-comment-doctype": b'<?xml version="1.0"?>\n<!-- made by hand -->\n'
    b'<!DOCTYPE tmx SYSTEM "tmx14.dtd">\n' + TMX_BODY,
    "upper-case": b"<TMX/>",
    "prefixed": b'<x:tmx xmlns:x="urn:x"/>',
    "xliff": b'<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2"/>',
    "comment-holding-markup": b"<!-- an example: <xliff> is not the root -->" + TMX_BODY,
    "comment-with-gt-then-element": b"<!-- a > b <xliff/> -->" + TMX_BODY,
    "instruction-holding-gt": b'<?xml-stylesheet href="a>b.xsl"?>' + TMX_BODY,
    "doctype-internal-subset": b'<!DOCTYPE tmx [\n  <!ENTITY arrow "->">\n'
    b"  <!-- <xliff> > -->\n  <?pi a > b?>\n  <!ELEMENT tmx ANY>\n]>" + TMX_BODY,
    "doctype-quoted-bracket": b'<!DOCTYPE tmx SYSTEM "a]>b.dtd">' + TMX_BODY,
    "tab-after-name": b"<tmx\tversion='1.4'/>",
}


@pytest.mark.parametrize("document", WELL_FORMED.values(), ids=WELL_FORMED.keys())
def test_the_root_found_is_the_root_lxml_finds(document):
    parser = etree.XMLParser(resolve_entities=False, no_network=True, load_dtd=False)
    expected = etree.QName(etree.fromstring(document, parser)).localname.lower()
    assert importers._peek_xml_root(document) == expected


@pytest.mark.parametrize(
    ("head", "root"),
    [
        (b"", ""),
        (b"plain text, no markup", ""),
        (b"< tmx>", ""),
        (b"<", ""),
        (b"<!-- never closed <tmx>", ""),
        (b"<?xml version='1.0'", ""),
        (b"<!DOCTYPE tmx [ <!ENTITY a 'b'> ", ""),
        (b"<tmx", "tmx"),
        (b"<{urn}tmx/>", "tmx"),
        (b"<t\xffmx/>", "tmx"),
    ],
    ids=[
        "empty",
        "no-markup",
        "blank-after-lt",
        "lone-lt",
        "open-comment",
        "open-declaration",
        "open-subset",
        "ends-after-name",
        "clark-name",
        "undecodable-byte",
    ],
)
def test_edge_cases(head, root):
    assert importers._peek_xml_root(head) == root


# The bytes of one document in the encodings the XML reader reads; lxml reads each file too.
ENCODED = {
    "utf-16": TMX_BODY.decode().encode("utf-16"),
    "utf-16-be-bom": b"\xfe\xff" + TMX_BODY.decode().encode("utf-16-be"),
    "utf-16-le-declared": '<?xml version="1.0" encoding="UTF-16"?>'.encode("utf-16-le")
    + TMX_BODY.decode().encode("utf-16-le"),
    "utf-16-be-declared": '<?xml version="1.0" encoding="UTF-16"?>'.encode("utf-16-be")
    + TMX_BODY.decode().encode("utf-16-be"),
    "utf-8-bom": b"\xef\xbb\xbf" + TMX_BODY,
    "latin-1-declared": b'<?xml version="1.0" encoding="ISO-8859-1"?><!-- \xe9t\xe9 -->' + TMX_BODY,
}


@pytest.mark.parametrize("content", ENCODED.values(), ids=ENCODED.keys())
def test_files_in_every_encoding_of_the_reader_pass(tmp_path, content):
    path = tmp_path / "wide.tmx"
    path.write_bytes(content)
    assert etree.parse(str(path)).getroot().tag == "tmx"
    assert importers._validate_xml_root(str(path), "tmx") is None


def test_a_utf16_file_of_the_other_kind_is_named(tmp_path):
    path = tmp_path / "wide.tmx"
    path.write_bytes(WELL_FORMED["xliff"].decode().encode("utf-16"))
    with pytest.raises(ValueError, match="^Expected TMX XML root in .*, found 'xliff'$"):
        importers._validate_xml_root(str(path), "tmx")


@pytest.mark.parametrize(
    ("padding", "passes"),
    [(4096 - len("<tmx"), True), (4096 - len("<tmx") + 1, False)],
    ids=["name-ends-at-the-limit", "name-cut-by-the-limit"],
)
def test_the_peek_reads_exactly_its_limit(tmp_path, padding, passes):
    path = tmp_path / "padded.tmx"
    path.write_bytes(b" " * padding + TMX_BODY)
    if passes:
        assert importers._validate_xml_root(str(path), "tmx") is None
    else:
        with pytest.raises(ValueError, match="found 'tm'$"):
            importers._validate_xml_root(str(path), "tmx")


def test_validate_passes_the_expected_root(tmp_path):
    path = tmp_path / "memory.tmx"
    path.write_bytes(WELL_FORMED["declaration-comment-doctype"])
    assert importers._validate_xml_root(str(path), "tmx") is None


@pytest.mark.parametrize(
    ("content", "expected", "found"),
    [
        (WELL_FORMED["xliff"], "tmx", "'xliff'"),
        (b"", "tmx", "'unknown'"),
        (b" " * 4096 + TMX_BODY, "tmx", "'unknown'"),
        (TMX_BODY, "xliff", "'tmx'"),
    ],
    ids=["other-root", "empty", "root-past-the-peek", "tmx-for-xliff"],
)
def test_validate_names_what_it_expected_and_found(tmp_path, content, expected, found):
    path = tmp_path / "it's.xml"
    path.write_bytes(content)
    message = f"Expected {expected.upper()} XML root in {str(path)!r}, found {found}"
    with pytest.raises(ValueError) as raised:
        importers._validate_xml_root(str(path), expected)
    assert str(raised.value) == message


def test_a_missing_file_raises_the_system_error(tmp_path):
    with pytest.raises(FileNotFoundError):
        importers._validate_xml_root(str(tmp_path / "missing.tmx"), "tmx")


UTF16_DOCUMENTS = {
    "tmx": '<?xml version="1.0" encoding="UTF-16"?><tmx version="1.4">'
    '<header srclang="en" datatype="plaintext" segtype="sentence" adminlang="en" o-tmf="x"'
    ' creationtool="x" creationtoolversion="1"/><body><tu tuid="1">'
    '<tuv xml:lang="en"><seg>Grüße</seg></tuv><tuv xml:lang="de"><seg>Grüße!</seg></tuv>'
    "</tu></body></tmx>",
    "xliff": '<?xml version="1.0" encoding="UTF-16"?>'
    '<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2">'
    '<file original="a" source-language="en" target-language="de" datatype="plaintext"><body>'
    '<trans-unit id="1"><source>Grüße</source><target>Grüße!</target></trans-unit>'
    "</body></file></xliff>",
}


@pytest.mark.parametrize("codec", ["utf-16", "utf-16-le", "utf-16-be"])
@pytest.mark.parametrize("kind", UTF16_DOCUMENTS)
def test_the_importers_read_utf16_files(tmp_path, kind, codec):
    path = tmp_path / f"wide.{kind}"
    path.write_bytes(UTF16_DOCUMENTS[kind].encode(codec))
    document = getattr(importers, f"import_{kind}")(str(path), progress=False)
    assert [unit.source for unit in document.data.values()] == ["Grüße"]


@pytest.mark.parametrize(
    ("content", "looks_like"),
    [
        (
            b'msgid ""\nmsgstr ""\n"Last-Translator: Ann <ann@example.org>\\n"\n\n'
            b'msgid "a"\nmsgstr "b"\n',
            "a gettext PO catalogue",
        ),
        (b'{"greeting": "Hello"}', "a JSON i18n file"),
    ],
    ids=["po-with-address-in-header", "json"],
)
def test_a_file_that_is_not_xml_is_named_for_what_it_looks_like(tmp_path, content, looks_like):
    path = tmp_path / "rich.fr.po"
    path.write_bytes(content)
    with pytest.raises(ValueError) as raised:
        importers._validate_xml_root(str(path), "xliff")
    assert str(raised.value) == (
        f"Expected XLIFF XML root in {str(path)!r}, found 'unknown': the file is not XML; "
        f"its content looks like {looks_like}"
    )
