# Written from pavix/_formats/tmx/base.py by scripts/generate_stubs.py.
# Do not edit.

from os import PathLike

from lxml.etree import _Element

__all__ = ["TmxParser"]

class TmxParser:
    def __init__(
        self,
        tmx_file_path: str | PathLike[str],
        source_language: str | None = None,
        target_language: str | None = None,
        domain: str | None = None,
        parse_header: bool = True,
    ) -> None: ...
    def initialize_from_header_element(self, element: _Element) -> None: ...
    def initialize_from_tu_element(self, element: _Element) -> None: ...
