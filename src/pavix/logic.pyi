# Written from pavix/logic.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Callable, Iterator, Sequence
from os import PathLike
from typing import Literal

from pavix._matching.document import _MatchingMixin
from pavix._types.content import TagSyntax, UnsupportedTagPolicy
from pavix._types.match import MatchResult as MatchResult
from pavix.data._dispatchers import RegenProxy
from pavix.data.structure import BaseStructure, Data, TargetData

__all__ = ["MatchResult", "Pavix"]

class Pavix(_MatchingMixin):
    def __init__(self, document: BaseStructure) -> None: ...
    @property
    def document(self) -> BaseStructure: ...
    @classmethod
    def from_document(cls, document: BaseStructure) -> Pavix: ...
    @property
    def regen(self) -> RegenProxy: ...
    def unit(self, unit_id: str) -> Data: ...
    def target(self, unit_id: str, locale: str) -> TargetData | None: ...
    def targets(self, unit_id: str) -> dict[str, TargetData]: ...
    def all(self) -> Iterator[tuple[str, Data]]: ...
    def ids(self) -> list[str]: ...
    def previous(self, unit_id: str) -> tuple[str, Data] | None: ...
    def next(self, unit_id: str) -> tuple[str, Data] | None: ...
    def plurals(self) -> Iterator[tuple[str, Data]]: ...
    def filter(self, predicate: Callable[[str, Data], bool]) -> list[str]: ...
    def where(self, key_path: str, value: object) -> list[str]: ...
    @classmethod
    def parse(
        cls,
        filepath: str | PathLike[str],
        *,
        include_tags: bool = False,
        tag_syntax: TagSyntax
        | Literal[
            "native",
            "html",
            "xliff-1.2",
            "xliff-2.0",
            "xliff-2.1",
            "tmx-1.4",
            "idml",
            "docx",
            "pptx",
        ] = TagSyntax.NATIVE,
        unsupported_tags: UnsupportedTagPolicy
        | Literal["error", "placeholder", "drop"] = UnsupportedTagPolicy.ERROR,
        runtime_placeholders: bool = True,
        inline_placeholders: bool = True,
        placeholder_syntaxes: Sequence[str] | None = None,
    ) -> Pavix: ...
    @classmethod
    def parse_bytes(
        cls,
        data: bytes,
        *,
        include_tags: bool = False,
        tag_syntax: TagSyntax
        | Literal[
            "native",
            "html",
            "xliff-1.2",
            "xliff-2.0",
            "xliff-2.1",
            "tmx-1.4",
            "idml",
            "docx",
            "pptx",
        ] = TagSyntax.NATIVE,
        unsupported_tags: UnsupportedTagPolicy
        | Literal["error", "placeholder", "drop"] = UnsupportedTagPolicy.ERROR,
        runtime_placeholders: bool = True,
        inline_placeholders: bool = True,
        placeholder_syntaxes: Sequence[str] | None = None,
    ) -> Pavix: ...
    @classmethod
    def to_json(
        cls,
        filepath: str | PathLike[str],
        output: str | PathLike[str],
        context: object = None,
        **options: object,
    ) -> str: ...
    @classmethod
    def to_jsonl(
        cls,
        filepath: str | PathLike[str],
        output: str | PathLike[str],
        context: object = None,
        **options: object,
    ) -> str: ...
    @classmethod
    async def to_json_async(
        cls,
        filepath: str | PathLike[str],
        output: str | PathLike[str],
        context: object = None,
        **options: object,
    ) -> str: ...
    @classmethod
    async def to_jsonl_async(
        cls,
        filepath: str | PathLike[str],
        output: str | PathLike[str],
        context: object = None,
        *,
        include_tags: bool = False,
        tag_syntax: TagSyntax = TagSyntax.NATIVE,
        unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
        runtime_placeholders: bool = True,
        inline_placeholders: bool = True,
        placeholder_syntaxes: Sequence[str] | None = None,
    ) -> str: ...
    def output(
        self, filepath: str | PathLike[str], *, resolve_placeholders: bool = True
    ) -> None: ...
