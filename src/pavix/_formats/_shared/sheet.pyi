# Written from pavix/_formats/_shared/sheet.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Iterator
from typing import Any, TypeAlias

from pavix._formats._shared.tabular import TabularImportOptions as TabularImportOptions
from pavix._reading.extractor import ExtractItem as ExtractItem
from pavix._reading.extractor import ProjectingExtractor as ProjectingExtractor
from pavix._reading.projection import ProjectionOptions as ProjectionOptions
from pavix._types.content import TagSyntax as TagSyntax
from pavix.data.structure import Data as Data

TargetExtractRow: TypeAlias = dict[str, ExtractItem]

TYPE_CHECKING: bool

class SheetExtractor(ProjectingExtractor):
    native_syntax: TagSyntax
    format_label: str
    def __init__(
        self,
        filepath: str,
        source_locale: str = "",
        target_locale: str | None = None,
        options: TabularImportOptions | None = None,
    ) -> None: ...
    def extract_target_rows(self) -> Iterator[TargetExtractRow]: ...
    def extract_targets(self) -> dict[str, dict[str, Data]]: ...
    def materialize(self, projection: ProjectionOptions, bar: Any = None) -> dict[str, Data]: ...
