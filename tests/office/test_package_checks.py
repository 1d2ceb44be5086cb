"""Packages the reader refuses, on their ZIP directory or their content types, with the
messages callers match on."""

from __future__ import annotations

import io
import zipfile

import pytest
from lxml import etree
from office_packages import DOCX_TYPES, PPTX_TYPES, docx_package, package, slide, word_body

import pavix
from pavix.office import (
    OfficeImportOptions,
    OfficePackageError,
    OfficeUnsupportedPackageError,
    import_docx,
    import_pptx,
)

BODY = word_body("<w:p><w:r><w:t>Hello</w:t></w:r></w:p>")


def _read(data: bytes, **options):
    return import_docx(data, progress=False, options=OfficeImportOptions(**options))


def _duplicate_names() -> bytes:
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        archive.writestr("[Content_Types].xml", DOCX_TYPES)
        archive.writestr("word/document.xml", BODY)
        with pytest.warns(UserWarning):
            archive.writestr("word/document.xml", BODY)
    return buffer.getvalue()


def _encrypted_flag() -> bytes:
    # zipfile clears the flag it writes, so bit 0 is set in the written records: the local
    # header and the central directory entry of word/document.xml.
    data = bytearray(docx_package(BODY))
    for signature, flags_at in ((b"PK\x03\x04", 6), (b"PK\x01\x02", 8)):
        at = data.find(signature)
        while at != -1:
            name_at = at + (30 if flags_at == 6 else 46)
            if data[name_at : name_at + 17] == b"word/document.xml":
                data[at + flags_at] |= 0x1
            at = data.find(signature, at + 4)
    with zipfile.ZipFile(io.BytesIO(bytes(data))) as archive:
        assert archive.getinfo("word/document.xml").flag_bits & 0x1
    return bytes(data)


MACRO_TYPES = DOCX_TYPES.replace(
    "</Types>",
    '<Default Extension="bin" ContentType="application/vnd.ms-office.VBAPROJECT"/></Types>',
)


@pytest.mark.parametrize(
    ("data", "error", "message"),
    [
        (
            package({"[Content_Types].xml": DOCX_TYPES, "word/document.xml": "0" * 200_000}),
            OfficePackageError,
            "Suspicious compression ratio in Office ZIP entry: word/document.xml",
        ),
        (_duplicate_names(), OfficePackageError, "Duplicate Office ZIP entry: word/document.xml"),
        (
            docx_package(BODY, **{"../evil.xml": "x"}),
            OfficePackageError,
            "Unsafe Office ZIP entry name: '../evil.xml'",
        ),
        (
            docx_package(BODY, **{"word/./x.xml": ""}),
            OfficePackageError,
            "Unsafe Office ZIP entry name: 'word/./x.xml'",
        ),
        (
            docx_package(BODY, **{"word//x.xml": ""}),
            OfficePackageError,
            "Unsafe Office ZIP entry name: 'word//x.xml'",
        ),
        (
            docx_package(BODY, **{"word\\x.xml": ""}),
            OfficePackageError,
            "Unsafe Office ZIP entry name: 'word\\\\x.xml'",
        ),
        (
            _encrypted_flag(),
            OfficeUnsupportedPackageError,
            "Encrypted Office packages are not supported",
        ),
        (
            package({"word/document.xml": BODY}),
            OfficePackageError,
            "Office package is missing [Content_Types].xml",
        ),
        (package({}), OfficePackageError, "Office package is missing [Content_Types].xml"),
        (
            docx_package(BODY, **{"word/vbaProject.bin": b"x"}),
            OfficeUnsupportedPackageError,
            "Macro-enabled Office packages are not supported",
        ),
        (
            package({"[Content_Types].xml": MACRO_TYPES, "word/document.xml": BODY}),
            OfficeUnsupportedPackageError,
            "Macro-enabled Office packages are not supported",
        ),
        (
            package(
                {
                    "[Content_Types].xml": DOCX_TYPES.replace(
                        "document.main", "document.macroEnabled.main"
                    ),
                    "word/document.xml": BODY,
                }
            ),
            OfficeUnsupportedPackageError,
            "Macro-enabled Office packages are not supported",
        ),
        (
            package({"[Content_Types].xml": "<Types/>", "content.xml": "<x/>"}),
            OfficeUnsupportedPackageError,
            "Unsupported OOXML package type",
        ),
        (
            docx_package("<w:document"),
            OfficePackageError,
            "Malformed XML in Office part word/document.xml",
        ),
    ],
    ids=[
        "ratio-bomb",
        "duplicate",
        "parent-name",
        "dot-segment",
        "empty-segment",
        "backslash",
        "encrypted",
        "no-content-types",
        "empty-archive",
        "vba-project",
        "vba-content-type",
        "macro-main-type",
        "unknown-kind",
        "malformed",
    ],
)
def test_hostile_packages_are_refused_with_their_message(data, error, message):
    with pytest.raises(error) as caught:
        _read(data)
    assert str(caught.value) == message


def test_a_vba_rels_part_is_no_macro_project():
    data = docx_package(BODY, **{"word/_rels/vbaProject.bin.rels": "<Relationships/>"})
    assert list(_read(data).data) == ["docx:body:p/0"]


def test_a_package_of_the_other_kind_is_refused_before_any_unit():
    deck = package({"[Content_Types].xml": PPTX_TYPES, "ppt/presentation.xml": "<p/>"})
    with pytest.raises(
        OfficeUnsupportedPackageError, match="^Expected DOCX package, detected PPTX$"
    ):
        _read(deck)
    with pytest.raises(
        OfficeUnsupportedPackageError, match="^Expected PPTX package, detected DOCX$"
    ):
        import_pptx(docx_package(BODY), progress=False)


def _sizes(data: bytes) -> tuple[int, int, int, float]:
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        infos = archive.infolist()
    ratio = max(info.file_size / info.compress_size for info in infos if info.compress_size)
    return (
        len(infos),
        sum(info.compress_size for info in infos),
        sum(info.file_size for info in infos),
        ratio,
    )


@pytest.mark.parametrize(
    ("limit", "message"),
    [
        ("max_zip_entries", "Office package has too many ZIP entries"),
        ("max_uncompressed_bytes", "Office package exceeds max_uncompressed_bytes"),
        ("max_compression_ratio", "Suspicious compression ratio in Office ZIP entry: "),
    ],
)
def test_directory_limits_are_inclusive(limit, message):
    data = docx_package(BODY)
    entries, compressed, uncompressed, ratio = _sizes(data)
    exact = {
        "max_zip_entries": entries,
        "max_uncompressed_bytes": uncompressed,
        "max_compression_ratio": ratio,
    }[limit]
    assert list(_read(data, **{limit: exact}).data) == ["docx:body:p/0"]
    below = exact - 1 if isinstance(exact, int) else exact * 0.999
    with pytest.raises(OfficePackageError) as caught:
        _read(data, **{limit: below})
    assert str(caught.value).startswith(message)


def test_the_source_size_limit_is_inclusive():
    # The source is always larger than the sum of its compressed entries, so this is the
    # check of max_compressed_bytes a caller meets.
    data = docx_package(BODY)
    assert list(_read(data, max_compressed_bytes=len(data)).data) == ["docx:body:p/0"]
    with pytest.raises(OfficePackageError, match="^Office source exceeds max_compressed_bytes$"):
        _read(data, max_compressed_bytes=len(data) - 1)


def test_a_part_of_exactly_max_unit_bytes_is_read():
    document = BODY.encode()
    data = docx_package(BODY)
    size = max(len(document), len(DOCX_TYPES.encode()))
    assert list(_read(data, max_unit_bytes=size).data) == ["docx:body:p/0"]
    with pytest.raises(OfficePackageError, match="^Office XML part exceeds max_unit_bytes: "):
        _read(data, max_unit_bytes=size - 1)


def test_unit_ids_that_repeat_are_refused():
    # Without a presentation slide list every slide part is taken; slide1 and slide_1 both
    # give the container slide/1.
    deck = package(
        {
            "[Content_Types].xml": PPTX_TYPES,
            "ppt/presentation.xml": "<p/>",
            "ppt/slides/slide1.xml": slide("One"),
            "ppt/slides/slide_1.xml": slide("Other"),
        }
    )
    with pytest.raises(OfficePackageError, match="^Duplicate Office unit id: pptx:slide/1:p/0$"):
        import_pptx(deck, progress=False)


def test_entities_stay_unexpanded():
    # A reference in markup the reader does not read (a field instruction) is left alone; one
    # in read text is refused (test_docx_export).
    document = '<!DOCTYPE w:document [<!ENTITY big "EXPANDED">]>' + word_body(
        "<w:p><w:r><w:instrText>a&big;b</w:instrText><w:t>a</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>after</w:t></w:r></w:p>"
    )
    units = {key: value.source for key, value in _read(docx_package(document)).data.items()}
    assert "EXPANDED" not in "".join(units.values())
    assert units == {"docx:body:p/0": "a", "docx:body:p/1": "after"}


def _attributes(count: int) -> str:
    return " ".join(f'a{index}="v"' for index in range(count))


@pytest.mark.parametrize(
    ("where", "own", "part"),
    [
        pytest.param(
            lambda attrs: docx_package(
                word_body(f"<w:p><w:r><w:rPr {attrs}/><w:t>x</w:t></w:r></w:p>")
            ),
            0,
            "word/document.xml",
            id="run-properties",
        ),
        pytest.param(
            lambda attrs: package(
                {
                    "[Content_Types].xml": DOCX_TYPES.replace("<Types ", f"<Types {attrs} "),
                    "word/document.xml": BODY,
                }
            ),
            1,  # its xmlns declaration counts
            "[Content_Types].xml",
            id="content-types-root",
        ),
        pytest.param(
            # Markup the scan must pass over: a comment, a processing instruction and a CDATA
            # section that look like tags with many attributes, before the counted element.
            lambda attrs: docx_package(
                word_body(
                    f"<!-- <x {_attributes(600)}/> --><?pi <x {_attributes(600)}/>?>"
                    f"<w:p><w:r><w:t><![CDATA[<x {_attributes(600)}/>]]></w:t></w:r></w:p>"
                    f"<w:p {attrs}/>"
                )
            ),
            0,
            "word/document.xml",
            id="after-lookalike-markup",
        ),
    ],
)
def test_attributes_per_element_are_bounded(where, own, part):
    limit = 512
    _read(where(_attributes(limit - own)))  # inclusive
    with pytest.raises(OfficePackageError) as caught:
        _read(where(_attributes(limit - own + 1)))
    assert str(caught.value) == (
        f"Office XML part has an element with more than {limit} attributes: {part}"
    )


def _nested(wrappers: int) -> str:
    """A body whose one paragraph stands inside ``wrappers`` custom XML elements."""
    return word_body(
        "<w:customXml w:element='x'>" * wrappers
        + "<w:p><w:r><w:t>Hello</w:t></w:r></w:p>"
        + "</w:customXml>" * wrappers
    )


def _depth(document: str) -> int:
    """The deepest element's level, the root's 1, as lxml counts it."""
    root = etree.fromstring(document.encode(), etree.XMLParser(huge_tree=True))
    return max(sum(1 for _ in element.iterancestors()) + 1 for element in root.iter())


def test_a_part_nested_past_the_depth_bound_is_refused_naming_it(tmp_path):
    limit = 256
    # Stored, not deflated: markup this repetitive would pass the compression ratio bound.
    packages = {}
    for name, wrappers in (("within", limit - 5), ("past", limit - 4)):
        packages[name] = tmp_path / f"{name}.docx"
        packages[name].write_bytes(
            package(
                {"[Content_Types].xml": DOCX_TYPES, "word/document.xml": _nested(wrappers)},
                compression=zipfile.ZIP_STORED,
            )
        )
    assert _depth(_nested(limit - 5)) == limit and _depth(_nested(limit - 4)) == limit + 1
    document = pavix.parse.docx(packages["within"], "en", "de", progress=False)
    assert [unit.source for unit in document.data.values()] == ["Hello"]
    refusal = f"Office part word/document.xml nests elements more than {limit} deep"
    with pytest.raises(OfficePackageError) as caught:
        pavix.parse.docx(packages["past"], progress=False)
    assert str(caught.value) == f"{packages['past']}: {refusal}"
    # The export parses its source as the reader does.
    document.data["docx:body:p/0"].target = "Hallo"
    pavix.parse.write.docx(document, tmp_path / "out.docx", packages["within"])
    with zipfile.ZipFile(tmp_path / "out.docx") as written:
        part = etree.fromstring(written.read("word/document.xml"), etree.XMLParser(huge_tree=True))
    assert [text.text for text in part.iter("{*}t")] == ["Hallo"]
    with pytest.raises(OfficePackageError, match=f"{refusal}$"):
        pavix.parse.write.docx(document, tmp_path / "refused.docx", packages["past"])
    assert not (tmp_path / "refused.docx").exists()
