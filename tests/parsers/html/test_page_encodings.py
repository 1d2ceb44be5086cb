"""The encoding of a page: byte-order mark, then a meta declaration in the first 1024 bytes,
then an XML declaration, then UTF-8 when the head is UTF-8, else windows-1252; a declaration
met later, while the encoding is no more than that guess, reads the page again in the
encoding it declares. The same whatever the bytes are cut into."""

import html5lib
import pytest
from page_reading import read_page

TEXT = "Caf\u00e9 \u201cquoted\u201d \u20ac 5 \u2013 fin"


def html5lib_text(data: bytes) -> str:
    tree = html5lib.parse(data, treebuilder="etree", namespaceHTMLElements=False, useChardet=False)
    return "".join(next(tree.iter("p")).itertext())


def decoded_as(codec: str):
    """html5lib's text of the page decoded by Python's own codec."""

    def text(data: bytes) -> str:
        tree = html5lib.parse(data.decode(codec), treebuilder="etree", namespaceHTMLElements=False)
        return "".join(next(tree.iter("p")).itertext())

    return text


PAGES = [
    # A byte-order mark wins over everything and is no text of its own.
    ("utf-8 mark", b"\xef\xbb\xbf<meta charset=utf-8><p>" + TEXT.encode() + b"</p>", html5lib_text),
    ("utf-8 mark alone", b"\xef\xbb\xbf<p>" + TEXT.encode() + b"</p>", html5lib_text),
    ("utf-16le mark", "\ufeff<p>".encode("utf-16-le") + TEXT.encode("utf-16-le"), html5lib_text),
    ("utf-16be mark", "\ufeff<p>".encode("utf-16-be") + TEXT.encode("utf-16-be"), html5lib_text),
    # The meta declarations, behind a comment and another element.
    (
        "meta charset",
        b'<!-- <meta charset="koi8-r"> --><title>t</title><meta charset="windows-1252"><p>'
        + TEXT.encode("cp1252")
        + b"</p>",
        html5lib_text,
    ),
    (
        "http-equiv",
        b'<meta http-equiv="Content-Type" content="text/html; charset=ISO-8859-15"><p>'
        + "Caf\u00e9 \u20ac".encode("iso-8859-15")
        + b"</p>",
        html5lib_text,
    ),
    # ISO-8859-1 declared means windows-1252 to every browser.
    (
        "latin-1 label",
        b'<meta charset="iso-8859-1"><p>' + TEXT.encode("cp1252") + b"</p>",
        html5lib_text,
    ),
    # No declaration: windows-1252, not ISO-8859-1.
    ("undeclared", b"<p>" + TEXT.encode("cp1252") + b"</p>", html5lib_text),
    # An XML declaration names the encoding when no meta does.
    (
        "xml declaration",
        b'<?xml version="1.0" encoding="iso-8859-15"?><html><body><p>'
        + "Caf\u00e9 \u20ac".encode("iso-8859-15")
        + b"</p></body></html>",
        decoded_as("iso-8859-15"),
    ),
    # Bytes the encoding does not define become U+FFFD and the page reads on.
    (
        "invalid utf-8",
        b"<meta charset=utf-8><p>caf\xe9 \xff" + TEXT.encode() + b"</p><p>next</p>",
        html5lib_text,
    ),
    (
        "unpaired surrogate",
        "\ufeff<p>a".encode("utf-16-le") + b"\x00\xd8" + TEXT.encode("utf-16-le"),
        html5lib_text,
    ),
    # An undeclared page whose head is UTF-8 is read as UTF-8.
    ("undeclared utf-8", b"<p>" + TEXT.encode() + b"</p>", decoded_as("utf-8")),
]


@pytest.mark.parametrize("step", [1, 7, 1 << 16])
@pytest.mark.parametrize(("name", "page", "oracle"), PAGES, ids=[page[0] for page in PAGES])
def test_page_decoded_as_browsers_decode_it(name, page, oracle, step):
    pairs, _ = read_page(page, step)
    paragraphs = [data.source for unit_id, data in pairs if unit_id.startswith("html:p:")]
    assert paragraphs[0] == oracle(page)
    assert oracle(page).endswith(("\u20ac", "fin"))
    # Nothing after an undecodable byte is lost.
    assert len(paragraphs) == page.count(b"<p>") + page.count("<p>".encode("utf-16-le"))


LICENCE = b"<!--" + b" licence text " * 80 + b"-->"


@pytest.mark.parametrize("step", [1, 16, 1 << 16])
@pytest.mark.parametrize(
    "page",
    [
        # gettext's FAQ.html: the declaration stands behind a long licence comment.
        LICENCE + b'<html><head><title>Caf\xc3\xa9</title><meta charset="UTF-8"></head>'
        b"<body><p>Caf\xc3\xa9 \xe2\x82\xac</p></body></html>",
        # Guessed as windows-1252, declared KOI8-R later.
        LICENCE + b"<p>\xf0\xd2\xc9</p><meta http-equiv=Content-Type content='text/html; "
        b"charset=koi8-r'><p>\xf7\xd3\xc5</p>",
        # Declared late, in the body, and not valid in the declared encoding.
        LICENCE + b'<p>x</p><meta charset="utf-8"><p>\xe9\x80</p>',
        # The same encoding declared again: nothing is read twice.
        b'<meta charset="utf-8">' + LICENCE + b'<p>\xc3\xa9</p><meta charset="koi8-r"><p>z</p>',
    ],
    ids=["licence comment", "guess overruled", "late and invalid", "declared twice"],
)
def test_declaration_met_while_the_encoding_is_a_guess_reads_the_page_again(page, step):
    assert len(LICENCE) > 1024
    pairs, _ = read_page(page, step)
    tree = html5lib.parse(page, treebuilder="etree", namespaceHTMLElements=False, useChardet=False)
    expected = ["".join(e.itertext()) for e in tree.iter() if e.tag in ("title", "p")]
    assert [data.source for _, data in pairs] == expected


def test_a_late_declaration_after_units_were_given_out_changes_nothing():
    # The first paragraph went out before the declaration came: the guess stands.
    page = (
        b"<p>\xc3\xa9</p>" + b"<p>x</p>" * 20000 + b'<meta charset="windows-1252"><p>\xc3\xa9</p>'
    )
    pairs, _ = read_page(page, 4096)
    assert pairs[0][1].source == pairs[-1][1].source == "\u00e9"


# Parse blocks are this long: a sequence placed across their border is cut between two reads.
BLOCK = 1 << 16
HEAD = b"<meta charset=utf-8><p>"


@pytest.mark.parametrize("step", [7, BLOCK])
@pytest.mark.parametrize("shift", [-3, -2, -1, 0])
@pytest.mark.parametrize(
    "sequence",
    [
        b"\xe2\x82\xac",  # valid, three bytes
        b"\xf0\x9f\x98\x80",  # valid, four bytes
        b"\xe2\x82x",  # cut short, then text
        b"\xed\xa0\x80",  # an encoded surrogate
        b"\xf4\x90\x80\x80",  # above U+10FFFF
        b"\xc0\xaf",  # overlong
        b"\xe0\x80\xaf",  # overlong, three bytes
        b"\x80\xbf",  # continuation bytes alone
    ],
    ids=["euro", "emoji", "cut", "surrogate", "too high", "overlong", "overlong 3", "stray"],
)
def test_utf8_faults_across_the_parse_blocks_read_as_browsers_read_them(sequence, shift, step):
    padding = b"a" * (BLOCK + shift - len(HEAD))
    page = HEAD + padding + sequence + b" end</p><p>next</p>"
    pairs, _ = read_page(page, step)
    assert [data.source for _, data in pairs] == [html5lib_text(page), "next"]


@pytest.mark.parametrize("step", [1, BLOCK])
@pytest.mark.parametrize("tail", [b"\xf0\x9f\x98", b"\xe2\x82", b"\xc3"])
def test_a_utf8_page_cut_inside_a_character_ends_with_one_replacement(tail, step):
    # html5lib's own decoding drops such an end; Python's codec replaces it, as browsers do.
    page = HEAD + b"caf\xc3\xa9 " + tail
    pairs, _ = read_page(page, step)
    tree = html5lib.parse(page.decode("utf-8", "replace"), namespaceHTMLElements=False)
    assert [data.source for _, data in pairs] == ["".join(tree.find(".//p").itertext())]
    assert pairs[0][1].source.endswith(" \ufffd")
