# Written from pavix/_formats/json_i18n/reader.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Mapping
from typing import Any

from pavix._reading.extractor import ProjectingExtractor
from pavix._reading.projection import ProjectionOptions
from pavix._types.content import TagSyntax
from pavix.data.structure import Data

__all__ = ["JsonI18nExtractor"]

class JsonI18nExtractor(ProjectingExtractor):
    native_syntax: TagSyntax
    def __init__(
        self,
        filepath: str,
        source_locale: str = "",
        target_locale: str | None = None,
        target_filepath: str | None = None,
        target_filepaths: Mapping[str, str] | None = None,
    ) -> None: ...
    def materialize(self, projection: ProjectionOptions, bar: Any = None) -> dict[str, Data]: ...
