"""One element with very many attributes makes the XML parser quadratic, so every XML part an
XLSX or IDML package is read, exported or regenerated from is refused past 512 attributes on
one element, before it is parsed, naming the part."""

import zipfile

import pytest
import xlsxwriter
from lxml import etree

import pavix.parse.write.regen as regen
from pavix.exporters import export_idml
from pavix.importers import import_idml, import_xlsx

LIMIT = 512
SHEET = "xl/worksheets/sheet1.xml"
IDML_PACKAGE_NS = "http://ns.adobe.com/AdobeInDesign/idml/1.0/packaging"
STORY = (
    f'<idPkg:Story xmlns:idPkg="{IDML_PACKAGE_NS}" DOMVersion="8.0"><Story Self="u1">'
    "<ParagraphStyleRange><CharacterStyleRange><Content>Hello</Content></CharacterStyleRange>"
    "</ParagraphStyleRange></Story></idPkg:Story>"
)


def attributes(count: int) -> str:
    return " ".join(f'a{index}="v"' for index in range(count))


def with_attributes(xml: bytes, element: str, count: int) -> bytes:
    """`xml` with `count` attributes added to the first `element` (a start tag without
    attributes of its own), checked with lxml."""
    opening = f"<{element}>".encode()
    assert opening in xml, element
    changed = xml.replace(opening, f"<{element} {attributes(count)}>".encode(), 1)
    counted = [len(node.attrib) for node in etree.fromstring(changed).iter()]
    assert max(counted) == count
    return changed


def rewritten(source, path, changes: dict[str, bytes]):
    with zipfile.ZipFile(source) as old, zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as new:
        for info in old.infolist():
            new.writestr(info, changes.get(info.filename, old.read(info.filename)))
    return str(path)


@pytest.fixture
def workbook(tmp_path):
    """A workbook from xlsxwriter: its texts are shared strings."""
    path = tmp_path / "clean.xlsx"
    book = xlsxwriter.Workbook(str(path))
    sheet = book.add_worksheet()
    sheet.write_row(0, 0, ["source", "de"])
    sheet.write_row(1, 0, ["Hello", "Hallo"])
    book.close()
    return str(path)


@pytest.fixture
def idml(tmp_path):
    path = tmp_path / "clean.idml"
    with zipfile.ZipFile(path, "w") as archive:
        archive.writestr("mimetype", "application/vnd.adobe.indesign-idml-package")
        archive.writestr("designmap.xml", '<?xml version="1.0"?><Document/>', zipfile.ZIP_DEFLATED)
        archive.writestr("Stories/Story_u1.xml", STORY, zipfile.ZIP_DEFLATED)
    return str(path)


def read_xlsx(clean, hostile, tmp_path):
    return import_xlsx(hostile, "en", "de", progress=False)


def regenerate_xlsx(clean, hostile, tmp_path):
    document = import_xlsx(clean, "en", "de", progress=False)
    for unit in document.data.values():
        unit.target = "Servus"
    regen.xlsx(document, hostile, tmp_path / "out.xlsx")
    with zipfile.ZipFile(tmp_path / "out.xlsx") as archive:
        assert b"Servus" in b"".join(archive.read(name) for name in archive.namelist())


def read_idml(clean, hostile, tmp_path):
    return import_idml(hostile, "en", "de", progress=False)


def export_idml_from(clean, hostile, tmp_path):
    document = import_idml(clean, "en", "de", progress=False)
    for unit in document.data.values():
        unit.target = "Servus"
    export_idml(document, tmp_path / "out.idml", hostile)
    back = import_idml(str(tmp_path / "out.idml"), "de", progress=False)
    assert [unit.source for unit in back.data.values()] == ["Servus"]


@pytest.mark.parametrize(
    ("package", "use", "part", "element"),
    [
        ("workbook", read_xlsx, "xl/workbook.xml", "sheets"),
        ("workbook", read_xlsx, "xl/sharedStrings.xml", "si"),
        ("workbook", read_xlsx, SHEET, "sheetData"),
        ("workbook", read_xlsx, "xl/styles.xml", "border"),
        ("workbook", regenerate_xlsx, "xl/workbook.xml", "sheets"),
        ("workbook", regenerate_xlsx, "xl/sharedStrings.xml", "si"),
        ("workbook", regenerate_xlsx, SHEET, "sheetData"),
        ("idml", read_idml, "Stories/Story_u1.xml", "ParagraphStyleRange"),
        ("idml", export_idml_from, "Stories/Story_u1.xml", "ParagraphStyleRange"),
    ],
    ids=lambda value: getattr(value, "__name__", value) if callable(value) else None,
)
def test_attributes_per_element_are_bounded(request, tmp_path, package, use, part, element):
    clean = request.getfixturevalue(package)
    with zipfile.ZipFile(clean) as archive:
        xml = archive.read(part)
    suffix = "." + package.replace("workbook", "xlsx")
    at_limit = rewritten(
        clean, tmp_path / f"at{suffix}", {part: with_attributes(xml, element, LIMIT)}
    )
    use(clean, at_limit, tmp_path)  # inclusive
    over = rewritten(
        clean, tmp_path / f"over{suffix}", {part: with_attributes(xml, element, LIMIT + 1)}
    )
    with pytest.raises(ValueError) as caught:
        use(clean, over, tmp_path)
    kind = "IDML" if package == "idml" else "XLSX"
    # A read names the package it read; a regeneration or an export names the part alone.
    named = f"{over}: " if use in (read_xlsx, read_idml) else ""
    assert str(caught.value) == (
        f"{named}{kind} XML part has an element with more than {LIMIT} attributes: {part}"
    )
