# Written from pavix/_formats/json_i18n/streaming.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Iterator, Mapping
from typing import Self, TypeAlias, final

__all__ = ["LocaleRoot", "inspect_locale_roots", "iter_selected_root_leaves", "iter_string_leaves"]

Leaf: TypeAlias = tuple[tuple[str, ...], str]
SelectedLeaf: TypeAlias = tuple[str, tuple[str, ...], str]

@final
class LocaleRoot:
    locale: str
    member_name: str
    occurrence: int
    __match_args__ = ("locale", "member_name", "occurrence")
    def __new__(cls, locale: str, member_name: str, occurrence: int) -> Self: ...
    def __hash__(self) -> int: ...

def inspect_locale_roots(filepath: str) -> tuple[LocaleRoot, ...]: ...
def iter_selected_root_leaves(
    filepath: str, selections: Mapping[tuple[str, int], str | None]
) -> Iterator[SelectedLeaf]: ...
def iter_string_leaves(filepath: str) -> Iterator[Leaf]: ...
