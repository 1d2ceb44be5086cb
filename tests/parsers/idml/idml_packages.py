"""IDML packages built with zipfile, and surgery on their ZIP records for hostile cases."""

import struct
import zipfile

PACKAGE_NS = "http://ns.adobe.com/AdobeInDesign/idml/1.0/packaging"


def story(body: str) -> str:
    return (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
        f'<idPkg:Story xmlns:idPkg="{PACKAGE_NS}" DOMVersion="8.0">'
        f'<Story Self="u1">{body}</Story></idPkg:Story>'
    )


def run(content: str, style: str | None = None) -> str:
    applied = "" if style is None else f' AppliedCharacterStyle="{style}"'
    return f"<CharacterStyleRange{applied}>{content}</CharacterStyleRange>"


def text(value: str) -> str:
    return f"<Content>{value}</Content>"


def paragraph(*runs: str) -> str:
    return (
        '<ParagraphStyleRange AppliedParagraphStyle="ParagraphStyle/$ID/NormalParagraphStyle">'
        + "".join(runs)
        + "</ParagraphStyleRange>"
    )


def write_package(path, stories: dict[str, str], extra: dict[str, bytes] | None = None) -> str:
    """A package with a mimetype, a designmap and the given Story parts (name -> XML)."""
    with zipfile.ZipFile(path, "w") as archive:
        archive.writestr("mimetype", "application/vnd.adobe.indesign-idml-package")
        archive.writestr("designmap.xml", '<?xml version="1.0"?><Document/>', zipfile.ZIP_DEFLATED)
        for name, xml in stories.items():
            archive.writestr(name, xml, zipfile.ZIP_DEFLATED)
        for name, data in (extra or {}).items():
            archive.writestr(name, data)
    return str(path)


def patch_entry(path, name: str, *, size=None, compressed=None, flags=None, local=True):
    """Rewrites the declared sizes or flag bits of entry `name` in the central directory
    (and, with `local`, in its local header), leaving its data as it is."""
    with open(path, "rb") as handle:
        data = bytearray(handle.read())
    encoded = name.encode()
    at = 0
    while True:
        at = data.find(b"PK\x01\x02", at)
        assert at >= 0, name
        name_length = struct.unpack_from("<H", data, at + 28)[0]
        if bytes(data[at + 46 : at + 46 + name_length]) == encoded:
            break
        at += 4
    local_at = struct.unpack_from("<I", data, at + 42)[0]
    for base, offsets in ((at, (8, 20, 24)), (local_at, (6, 18, 22))):
        if base == local_at and not local:
            continue
        flag_at, compressed_at, size_at = (base + o for o in offsets)
        if flags is not None:
            struct.pack_into("<H", data, flag_at, flags)
        if compressed is not None:
            struct.pack_into("<I", data, compressed_at, compressed)
        if size is not None:
            struct.pack_into("<I", data, size_at, size)
    with open(path, "wb") as handle:
        handle.write(bytes(data))
