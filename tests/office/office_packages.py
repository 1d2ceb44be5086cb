"""Small office packages written part by part, for the cases python-docx and python-pptx
cannot make (hostile archives, hand-made XML)."""

from __future__ import annotations

import io
import zipfile

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
A = "http://schemas.openxmlformats.org/drawingml/2006/main"
P = "http://schemas.openxmlformats.org/presentationml/2006/main"

DOCX_TYPES = (
    '<?xml version="1.0" encoding="UTF-8"?>'
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-'
    'officedocument.wordprocessingml.document.main+xml"/></Types>'
)
PPTX_TYPES = (
    '<?xml version="1.0" encoding="UTF-8"?>'
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Override PartName="/ppt/presentation.xml" ContentType="application/vnd.openxmlformats-'
    'officedocument.presentationml.presentation.main+xml"/></Types>'
)


def word_body(inner: str) -> str:
    return f'<w:document xmlns:w="{W}"><w:body>{inner}</w:body></w:document>'


def word_paragraph(*runs: str) -> str:
    return (
        "<w:p>"
        + "".join(f"<w:r><w:t xml:space='preserve'>{r}</w:t></w:r>" for r in runs)
        + "</w:p>"
    )


def slide(*paragraphs: str, show: str | None = None) -> str:
    attribute = "" if show is None else f' show="{show}"'
    body = "".join(f"<a:p><a:r><a:t>{text}</a:t></a:r></a:p>" for text in paragraphs)
    return (
        f'<p:sld xmlns:p="{P}" xmlns:a="{A}"{attribute}><p:cSld><p:spTree><p:sp><p:txBody>'
        f"{body}</p:txBody></p:sp></p:spTree></p:cSld></p:sld>"
    )


def package(parts: dict[str, str | bytes], *, compression: int = zipfile.ZIP_DEFLATED) -> bytes:
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", compression) as archive:
        for name, content in parts.items():
            archive.writestr(name, content)
    return buffer.getvalue()


def docx_package(document: str, **more: str | bytes) -> bytes:
    return package({"[Content_Types].xml": DOCX_TYPES, "word/document.xml": document, **more})


def with_overlapping_records(data: bytes, name: str, copies: int) -> bytes:
    """The package with `copies` more central-directory records that point at the local
    header of `name`, each under a name of the same length (the last digits counted up)."""
    import struct

    end = data.rindex(b"PK\x05\x06")
    count, size, start = struct.unpack_from("<HII", data, end + 10)
    directory = data[start : start + size]
    at = 0
    while True:
        name_length, extra_length, comment_length = struct.unpack_from("<HHH", directory, at + 28)
        length = 46 + name_length + extra_length + comment_length
        if directory[at + 46 : at + 46 + name_length] == name.encode():
            record = directory[at : at + length]
            break
        at += length
    stem, digits = name[: -len("1000.xml")], 1000
    added = b"".join(
        record[:46] + f"{stem}{digits + i}.xml".encode() + record[46 + name_length :]
        for i in range(1, copies + 1)
    )
    directory += added
    tail = bytearray(data[end:])
    struct.pack_into("<HHI", tail, 8, count + copies, count + copies, size + len(added))
    return data[:start] + directory + bytes(tail)
