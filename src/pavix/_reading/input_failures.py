"""Every reading body names the files it reads in its failures (``names_input``): those
raised by the call, and those its stream or asynchronous iterator raises later, as its units
are read. How a failure names a file is ``pavix._reporting.input_naming``'s rule. The document
it hands out notes the file it was read from (``pavix.data._read_from``), so that no write
replaces it while it names another file as the original."""

from __future__ import annotations

import functools
from collections.abc import Mapping

from pavix._reporting.input_naming import name_input_failure
from pavix.data._read_from import note_read_from
from pavix.data.structure import BaseStructure, StreamingStructure

TYPE_CHECKING = False
if TYPE_CHECKING:
    from collections.abc import Callable
    from typing import Any, TypeVar

    _Body = TypeVar("_Body")

__all__ = ["names_input"]


def _paths_given(
    parameters: tuple[str, ...], positions: list[int], args: tuple, kwargs: dict
) -> list[Any]:
    paths = []
    for parameter, position in zip(parameters, positions, strict=True):
        if parameter in kwargs:
            value = kwargs[parameter]
        elif position < len(args):
            value = args[position]
        else:
            continue
        # A mapping of target files by locale: each of them is read.
        paths.extend(value.values() if isinstance(value, Mapping) else [value])
    return paths


def _naming(paths: tuple[Any, ...]) -> Callable[[BaseException], None]:
    def name(error: BaseException) -> None:
        name_input_failure(error, paths)

    return name


def _name_later_failures(result: Any, paths: list[Any]) -> None:
    """Hands the naming to what reads the rest of the file after the call: a stream's items
    or an asynchronous iterator, which name their failures with it."""
    for carrier in (result, getattr(result, "items", None)):
        if hasattr(type(carrier), "_failure_naming"):
            carrier._failure_naming = _naming(tuple(paths))


def names_input(*parameters: str) -> Callable[[_Body], _Body]:
    """Decorates a reading body so that its failures name the file given as the first of
    ``parameters`` (the others: files it reads with it, such as target files, each a path or
    a mapping of paths), and the document it returns notes the first as the file it was read
    from."""

    def decorate(body: _Body) -> _Body:
        code = body.__code__  # type: ignore[attr-defined]
        names = code.co_varnames[: code.co_argcount + code.co_kwonlyargcount]
        positions = [names.index(parameter) for parameter in parameters]

        @functools.wraps(body)
        def named(*args: Any, **kwargs: Any) -> Any:
            paths = _paths_given(parameters, positions, args, kwargs)
            try:
                result = body(*args, **kwargs)
            except Exception as error:
                name_input_failure(error, paths)
                raise
            _name_later_failures(result, paths)
            if type(result) is BaseStructure or type(result) is StreamingStructure:
                # The file read, not those read with it: a target file read beside a source
                # is what a regeneration from that source is meant to replace.
                note_read_from(result, paths[:1])
            return result

        return named  # type: ignore[return-value]

    return decorate
