# Written from pavix/_formats/_shared/reading.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Callable
from typing import Any, TypeAlias

from pavix._reading.projection import ProjectionOptions as ProjectionOptions
from pavix.data.structure import BaseStructure as BaseStructure
from pavix.data.structure import Data as Data

Builder: TypeAlias = Callable[[Any, dict[str, Data]], BaseStructure]

TYPE_CHECKING: bool

class Reader:
    def __init__(
        self, load: Callable[[], Any], format_name: str, build: Builder, desc: str, native: bool
    ) -> None: ...
    def open_checked_by_caller(self, *arguments: Any) -> Any: ...

def reader_class(load: Callable[[], Any], format_name: str) -> Any: ...
def read_checked_by_caller(
    reader: Reader,
    form: str,
    arguments: tuple[Any, ...],
    progress: bool,
    projection: ProjectionOptions,
) -> Any: ...
def run(
    reader: Reader, form: str, opened: Any, progress: bool, projection: ProjectionOptions
) -> Any: ...
def read_office(
    name: str,
    form: str,
    /,
    *,
    filepath: Any,
    source_locale: str,
    target_locale: str | None,
    options: Any,
    progress: bool = False,
    projection: ProjectionOptions,
) -> Any: ...
