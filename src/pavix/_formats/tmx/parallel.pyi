# Written from pavix/_formats/tmx/parallel.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Iterator, Sequence
from dataclasses import dataclass
from os import PathLike
from typing import TypeAlias

from pavix._formats.tmx.modes import TmxParseMode
from pavix._types.content import TagSyntax, UnsupportedTagPolicy
from pavix.data.structure import Data
from pavix.placeholders import PlaceholderSyntax

__all__ = ["ParallelExtractItem", "TmxParallelOptions", "extract_tmx_parallel"]

ParallelExtractItem: TypeAlias = tuple[str, Data]

@dataclass(frozen=True)
class TmxParallelOptions:
    workers: int = ...
    batch_units: int = ...
    batch_bytes: int = ...
    max_pending_batches: int = ...
    def resolved_workers(self) -> int: ...
    def validate(self) -> None: ...

def extract_tmx_parallel(
    filepath: str | PathLike[str],
    source_language: str | None = None,
    target_language: str | None = None,
    domain: str | None = None,
    mode: TmxParseMode = TmxParseMode.FULL,
    options: TmxParallelOptions | None = None,
    selected_target: bool = True,
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: Sequence[PlaceholderSyntax | str] | None = None,
) -> Iterator[ParallelExtractItem]: ...
