"""Package parts whose elements carry many attributes, at N and 8N, beside lxml, in one run.

The installed libxml2 checks every attribute of an element against every earlier one, so a
part whose elements carry many attributes once made reading DOCX, XLSX and IDML packages
quadratic. Shapes, for a Word document, a worksheet and an IDML Story:
- one-element: one element with N attributes (12,500 and 100,000): refused by the attribute
  bound after a byte scan, before the parser sees it;
- many-elements: N elements (50 and 400) of 512 attributes each, the most the bound lets
  through: read.
Ways: the public import call on the package, lxml.etree.fromstring on the same part.
Target: each eightfold input takes about eight times as long (a ratio near 8, far below the 64
of a quadratic read), and the time stays within a small factor of lxml's. Both sizes and both
ways take turns, the order reversed every other round, three rounds; printed: the median and
range of each, the ratio of the medians, and the growth of the medians.
"""

import io
import os
import statistics
import tempfile
import zipfile

import lxml.etree
from _measured_run import alternating_rounds, comparison_line, machine_load, sized, timed

from pavix.importers import import_idml, import_xlsx
from pavix.office import OfficeImportOptions, OfficePackageError, import_docx

# The shapes are repetitive: their compression ratio is not what is measured here.
OPTIONS = OfficeImportOptions(max_compression_ratio=1e9)
ROUNDS = sized(3, 1)

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
TYPES = (
    '<?xml version="1.0" encoding="UTF-8"?>'
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-'
    'officedocument.wordprocessingml.document.main+xml"/></Types>'
)
SHEET_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
XLSX_MEMBERS = {
    "xl/workbook.xml": f'<workbook xmlns="{SHEET_NS}" xmlns:r="{REL_NS}"><sheets>'
    '<sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>',
    "xl/_rels/workbook.xml.rels": (
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        f'<Relationship Id="rId1" Type="{REL_NS}/worksheet" Target="worksheets/sheet1.xml"/>'
        "</Relationships>"
    ),
}
IDML_PACKAGE_NS = "http://ns.adobe.com/AdobeInDesign/idml/1.0/packaging"


def attributes(count: int) -> str:
    return " ".join(f'a{index}="v"' for index in range(count))


def docx_part(elements: int, per_element: int) -> bytes:
    run = f"<w:r><w:rPr {attributes(per_element)}/><w:t>x</w:t></w:r>"
    body = "<w:p>" + run * elements + "</w:p>"
    return f'<w:document xmlns:w="{W}"><w:body>{body}</w:body></w:document>'.encode()


def xlsx_part(elements: int, per_element: int) -> bytes:
    rows = "".join(
        f'<row r="{row}" {attributes(per_element - 1)}><c r="A{row}" t="inlineStr"><is><t>x</t>'
        "</is></c></row>"
        for row in range(1, elements + 1)
    )
    return f'<worksheet xmlns="{SHEET_NS}"><sheetData>{rows}</sheetData></worksheet>'.encode()


def idml_part(elements: int, per_element: int) -> bytes:
    paragraph = (
        f"<ParagraphStyleRange {attributes(per_element)}><CharacterStyleRange>"
        "<Content>x</Content></CharacterStyleRange></ParagraphStyleRange>"
    )
    return (
        f'<idPkg:Story xmlns:idPkg="{IDML_PACKAGE_NS}"><Story Self="u1">'
        f"{paragraph * elements}</Story></idPkg:Story>"
    ).encode()


def zipped(members: dict[str, str | bytes]) -> bytes:
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in members.items():
            archive.writestr(name, data)
    return buffer.getvalue()


def read_docx(part: bytes, folder: str) -> None:
    data = zipped({"[Content_Types].xml": TYPES, "word/document.xml": part})
    import_docx(data, progress=False, options=OPTIONS)


def read_xlsx(part: bytes, folder: str) -> None:
    path = os.path.join(folder, "bench.xlsx")
    with open(path, "wb") as handle:
        handle.write(zipped({**XLSX_MEMBERS, "xl/worksheets/sheet1.xml": part}))
    import_xlsx(path, "en", progress=False, header_mode="absent")


def read_idml(part: bytes, folder: str) -> None:
    path = os.path.join(folder, "bench.idml")
    with open(path, "wb") as handle:
        handle.write(zipped({"designmap.xml": "<Document/>", "Stories/Story_u1.xml": part}))
    import_idml(path, "en", progress=False)


FORMATS = {
    "docx": (docx_part, read_docx),
    "xlsx": (xlsx_part, read_xlsx),
    "idml": (idml_part, read_idml),
}


def refusal_allowed(call):
    """``call`` with a refusal of the package counted as its result."""

    def run() -> None:
        try:
            call()
        except (OfficePackageError, ValueError):
            pass

    return run


def main() -> None:
    shapes = sized(
        {"one-element": [(1, 12_500), (1, 100_000)], "many-elements": [(50, 512), (400, 512)]},
        {"one-element": [(1, 1_250), (1, 10_000)], "many-elements": [(5, 512), (40, 512)]},
    )
    with tempfile.TemporaryDirectory() as folder:
        for name, (make, read) in FORMATS.items():
            for shape, sizes in shapes.items():
                label = f"{name} {shape}"
                ways = {}
                for size, (elements, per_element) in zip(("N", "8N"), sizes, strict=True):
                    part = make(elements, per_element)
                    ways[f"pavix {size}"] = timed(
                        refusal_allowed(lambda p=part, r=read: r(p, folder))
                    )
                    ways[f"lxml {size}"] = timed(lambda p=part: lxml.etree.fromstring(p))
                    print(f"{label:20} {size:>2}: {len(part):>10} bytes")
                # Both sizes and both readers take turns, so a change of load falls on all.
                seconds = alternating_rounds(ways, ROUNDS)
                for size in ("N", "8N"):
                    row = comparison_line(
                        f"{label:20} {size:>2}",
                        seconds[f"pavix {size}"],
                        seconds[f"lxml {size}"],
                        "lxml",
                        "",
                        1e3,
                        "ms",
                    )
                    print(row)
                median = {way: statistics.median(values) for way, values in seconds.items()}
                print(
                    f"{label:20} growth at 8x input (medians): pavix "
                    f"{median['pavix 8N'] / median['pavix N']:5.1f}x, "
                    f"lxml {median['lxml 8N'] / median['lxml N']:5.1f}x; {machine_load()}"
                )


if __name__ == "__main__":
    main()
