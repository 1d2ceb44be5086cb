# Written from pavix/_formats/po/stream.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Iterator
from os import PathLike
from typing import Self, final

__all__ = ["PoEntryRecord", "iter_po_entries", "metadata_from_header"]

@final
class PoEntryRecord:
    obsolete: int
    msgctxt: str | None
    msgid: str
    msgid_plural: str
    msgstr: str
    msgstr_plural: dict
    flags: list
    comment: str
    tcomment: str
    comment_lines: list
    tcomment_lines: list
    occurrences: list
    previous: list
    __match_args__ = (
        "obsolete",
        "msgctxt",
        "msgid",
        "msgid_plural",
        "msgstr",
        "msgstr_plural",
        "flags",
        "comment",
        "tcomment",
        "comment_lines",
        "tcomment_lines",
        "occurrences",
        "previous",
    )
    def __new__(
        cls,
        obsolete: int = 0,
        msgctxt: str | None = None,
        msgid: str = "",
        msgid_plural: str = "",
        msgstr: str = "",
        msgstr_plural: dict = ...,
        flags: list = ...,
        comment: str = "",
        tcomment: str = "",
        comment_lines: list = ...,
        tcomment_lines: list = ...,
        occurrences: list = ...,
        previous: list = ...,
    ) -> Self: ...

def iter_po_entries(path: str | PathLike[str]) -> Iterator[PoEntryRecord]: ...
def metadata_from_header(entry: PoEntryRecord) -> dict[str, str]: ...
