"""Every real file of the corpus is detected, by its path and by its bytes alone, as the format
its folder names, except where a rule of the byte probes says otherwise."""

from __future__ import annotations

import pytest
from lxml import etree

from pavix.format_detection import PavixInputFormat as F
from pavix.format_detection import detect_format, detect_format_from_bytes

FOLDER_FORMATS = {
    "po": F.PO,
    "tmx": F.TMX,
    "xliff": F.XLIFF,
    "json": F.JSON_I18N,
    "csv": F.CSV,
    "xlsx": F.XLSX,
    "docx": F.DOCX,
    "pptx": F.PPTX,
    "html": F.HTML,
}
UNDETECTABLE = "Could not detect input format for byte input"
EMPTY = "Could not detect input format for empty byte input"


def corpus_files(corpus):
    """(folder format, path) of every corpus file: corpus/<format>/... and
    corpus/peers/<format>/<source>/..."""
    files = []
    for folder in sorted(corpus.iterdir()):
        if folder.name == "peers":
            for peer_folder in sorted(folder.iterdir()):
                if peer_folder.is_dir():
                    files += [(peer_folder.name, p) for p in sorted(peer_folder.rglob("*"))]
        elif folder.is_dir():
            files += [(folder.name, p) for p in sorted(folder.rglob("*"))]
    return [(FOLDER_FORMATS[name], path) for name, path in files if path.is_file()]


def has_markup_element(data: bytes) -> bool:
    """lxml, recovering from markup errors, finds an html, head, body, p or div element."""
    parser = etree.XMLParser(recover=True, resolve_entities=False, no_network=True)
    root = etree.fromstring(b"<fragment>" + data + b"</fragment>", parser)
    names = {etree.QName(e).localname.lower() for e in root.iter() if isinstance(e.tag, str)}
    return bool(names & {"html", "head", "body", "p", "div"})


def expected_from_bytes(folder_format, data: bytes):
    """The folder's format, or what the documented byte rules give instead (with the rule)."""
    head = data[:1000].lstrip(b" \t\n\r\v\f")
    if not head:
        return EMPTY, "an empty file has no content to go by"
    if head.startswith(b"{"):
        # Templates that open with "{% ... %}" start like a JSON object.
        return F.JSON_I18N, "a buffer that starts with '{' is a JSON catalogue"
    if folder_format is F.HTML:
        lowered = head.lower()
        if (
            not has_markup_element(data)
            and b"<html" not in lowered
            and b"<!doctype html" not in lowered
        ):
            return (
                F.CSV if b"," in head else UNDETECTABLE,
                "a fragment without html, head, body, p or div is no page by its bytes",
            )
    if folder_format is F.CSV and b"," not in head:
        # The CSV reader splits on commas only.
        return UNDETECTABLE, "a sheet without a comma in its head is no CSV by its bytes"
    return folder_format, None


def detected(data: bytes):
    try:
        return detect_format_from_bytes(data)
    except ValueError as error:
        return str(error)


def test_every_corpus_file_by_path_and_by_bytes(corpus):
    files = corpus_files(corpus)
    assert {folder_format for folder_format, _ in files} == set(FOLDER_FORMATS.values())
    by_path = [(path, detect_format(str(path))) for _, path in files]
    assert [
        (path, found)
        for (expected, path), (_, found) in zip(files, by_path, strict=True)
        if found is not expected
    ] == []

    wrong, documented = [], {}
    for folder_format, path in files:
        data = path.read_bytes()
        expected, rule = expected_from_bytes(folder_format, data)
        found = detected(data)
        if found != expected:
            wrong.append((str(path.relative_to(corpus)), expected, found))
        if rule:
            documented.setdefault(rule, []).append(path.name)
    assert wrong == []
    # The exceptions stay exceptions: most of every folder is detected as itself.
    assert sum(len(names) for names in documented.values()) < len(files) // 20


@pytest.mark.parametrize(
    ("text", "expected"),
    [
        # The header comment fills the first kilobyte and holds commas.
        (
            "# Translators:\n"
            + "# Name, <mail@example.org>, 2020.\n" * 40
            + 'msgid ""\nmsgstr ""\n',
            F.PO,
        ),
        ("#, fuzzy\n" + "# a, b\n" * 200 + '\nmsgctxt "menu"\nmsgid "Open"\nmsgstr ""\n', F.PO),
        # Comment lines of a sheet are no catalogue.
        ("# a, b\n" * 200 + "source,target\nmsgid,x\n", F.CSV),
    ],
)
def test_catalogue_behind_a_long_header_comment(text, expected):
    assert detect_format_from_bytes(text.encode()) is expected
