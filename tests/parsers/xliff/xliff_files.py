"""Small XLIFF documents written to disk for the reader tests."""

from __future__ import annotations

from pathlib import Path

XLIFF_12 = "urn:oasis:names:tc:xliff:document:1.2"
XLIFF_20 = "urn:oasis:names:tc:xliff:document:2.0"


def xliff12(body: str, *, file_attributes: str = 'target-language="pl"', header: str = "") -> str:
    """A 1.2 document with one file element holding ``body``."""
    return (
        f'<?xml version="1.0" encoding="UTF-8"?>\n<xliff xmlns="{XLIFF_12}" version="1.2">'
        f'<file original="app.po" source-language="en" datatype="po" {file_attributes}>'
        f"{header}<body>{body}</body></file></xliff>"
    )


def xliff2(body: str, *, version: str = "2.0", target: str = "pl") -> str:
    """A 2.x document with one file element holding ``body``."""
    target_attribute = f' trgLang="{target}"' if target else ""
    return (
        f'<xliff xmlns="{XLIFF_20}" version="{version}" srcLang="en"{target_attribute}>'
        f'<file id="f1" original="app.json">{body}</file></xliff>'
    )


def write(tmp_path: Path, text: str, name: str = "doc.xlf") -> Path:
    path = tmp_path / name
    path.write_text(text, encoding="utf-8")
    return path


def read_units(path: Path | str) -> dict:
    """The unprojected units of a file, by id, read through the public reader."""
    from pavix.parsers.xliff import XliffExtractor

    reader = XliffExtractor(str(path))
    items = reader.extract(runtime_placeholders=False, inline_placeholders=False)
    return dict(items)
