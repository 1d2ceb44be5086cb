"""Word parts whose elements carry many attributes, at N and 8N, beside lxml, in one run.

The installed libxml2 checks every attribute of an element against every earlier one, so a
part whose elements carry many attributes once made import_docx quadratic. Shapes:
- one-element: one run-properties element with N attributes (12,500 and 100,000): refused
  by the attribute bound after a byte scan, before the parser sees it;
- many-elements: N run-properties elements (50 and 400) of 512 attributes each, the most the
  bound lets through: read.
Ways: import_docx on the package (the public call), lxml.etree.fromstring on the same part.
Target: each eightfold input takes about eight times as long (a ratio near 8, far below the 64
of a quadratic read), and the time stays within a small factor of lxml's.
"""

import io
import sys
import time
import zipfile

import lxml.etree

from pavix.office import OfficeImportOptions, OfficePackageError, import_docx

# The shapes are repetitive: their compression ratio is not what is measured here.
OPTIONS = OfficeImportOptions(max_compression_ratio=1e9)

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
TYPES = (
    '<?xml version="1.0" encoding="UTF-8"?>'
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-'
    'officedocument.wordprocessingml.document.main+xml"/></Types>'
)


def attributes(count: int) -> str:
    return " ".join(f'a{index}="v"' for index in range(count))


def part(elements: int, per_element: int) -> bytes:
    run = f"<w:r><w:rPr {attributes(per_element)}/><w:t>x</w:t></w:r>"
    body = "<w:p>" + run * elements + "</w:p>"
    return f'<w:document xmlns:w="{W}"><w:body>{body}</w:body></w:document>'.encode()


def package(document: bytes) -> bytes:
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("[Content_Types].xml", TYPES)
        archive.writestr("word/document.xml", document)
    return buffer.getvalue()


def timed(call) -> float:
    started = time.perf_counter()
    try:
        call()
    except OfficePackageError:
        pass
    return time.perf_counter() - started


def main() -> None:
    shapes = {"one-element": [(1, 12_500), (1, 100_000)], "many-elements": [(50, 512), (400, 512)]}
    for shape, sizes in shapes.items():
        rows = []
        for elements, per_element in sizes:
            document = part(elements, per_element)
            data = package(document)
            pavix = min(
                timed(lambda d=data: import_docx(d, progress=False, options=OPTIONS))
                for _ in range(3)
            )
            lxml_time = min(timed(lambda d=document: lxml.etree.fromstring(d)) for _ in range(3))
            rows.append((len(document), pavix, lxml_time))
            print(f"{shape:14} {len(document):>10} bytes  pavix {pavix:8.4f} s", end="")
            print(f"  lxml {lxml_time:8.4f} s")
        (_, small_pavix, small_lxml), (_, big_pavix, big_lxml) = rows
        print(
            f"{shape:14} growth at 8x input: pavix {big_pavix / small_pavix:5.1f}x, "
            f"lxml {big_lxml / small_lxml:5.1f}x",
            file=sys.stdout,
        )


if __name__ == "__main__":
    main()
