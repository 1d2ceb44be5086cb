"""Small TMX documents for the reader's tests."""

from __future__ import annotations

from pathlib import Path

HEADER = (
    '<header creationtool="T" creationtoolversion="1" srclang="en" adminlang="en" '
    'datatype="plaintext" segtype="sentence" o-tmf="x"/>'
)

CAT_HEADER = (
    '<header creationtool="CAT" creationtoolversion="9" srclang="en-US" adminlang="en-US" '
    'datatype="xml" segtype="sentence" o-tmf="cat"/>'
)


def tmx_document(body: str, header: str = HEADER) -> str:
    declaration = '<?xml version="1.0" encoding="UTF-8"?>\n'
    return f'{declaration}<tmx version="1.4">{header}<body>{body}</body></tmx>'


def write_tmx(directory: Path, body: str, header: str = HEADER, name: str = "t.tmx") -> Path:
    path = directory / name
    path.write_text(tmx_document(body, header), encoding="utf-8")
    return path


def cat_tool_unit(index: int, text: str = "Text") -> str:
    """A unit as CAT tools write them: dates, ids, usage, properties and a note on each."""
    return (
        f'<tu tuid="u{index}" creationdate="20240101T10{index % 60:02d}00Z" creationid="ann" '
        f'changedate="20240202T000000Z" changeid="bob" lastusagedate="20240303T000000Z" '
        f'usagecount="{index % 7}">'
        f'<prop type="x-status">{"approved" if index % 2 else "draft"}</prop>'
        f'<prop type="x-project">Project {index % 3}</prop>'
        f'<prop type="x-Client Name">Client</prop>'
        f"<note>Note {index}</note>"
        f'<tuv xml:lang="en-US"><seg>{text} {index} with <ph x="1">{{0}}</ph> code</seg></tuv>'
        f'<tuv xml:lang="de-DE"><seg>{text} {index} mit <ph x="1">{{0}}</ph> Code</seg></tuv>'
        "</tu>"
    )
