# Written from pavix/parsers/idml/extraction.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._reading.extractor import ProjectingExtractor
from pavix.types.content import TagSyntax

__all__ = ["IdmlExtractor"]

class IdmlExtractor(ProjectingExtractor):
    native_syntax: TagSyntax
    def __init__(
        self, filepath: str, source_locale: str = "", target_locale: str | None = None
    ): ...
