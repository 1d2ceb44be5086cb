"""The interface the office facade satisfies."""

from __future__ import annotations

import abc
from typing import Any

from pavix._public_home import public_home
from pavix.data.structure import Data

__all__ = ["ExtractItem", "OfficeBackendProtocol"]

ExtractItem = tuple[str, Data]


class OfficeBackendProtocol(abc.ABC):
    """Import operations of an office backend."""

    # The facade's reading forms, abstract, made from the facade's rows: the same positional
    # parameters, the projection options taken on by keyword.
    # Made from the rows by scripts/generate_operations.py; edit the rows or this call:
    # [
    #     {
    #         **row,
    #         "parameters": (*row["parameters"], _operations.OFFICE_INTERFACE_PROJECTION),
    #         "keywords": (),
    #         "returns": "Any",
    #         "doc": None,
    #         "body": "...",
    #         "decorator": "abc.abstractmethod",
    #     }
    #     for row in _operations.OFFICE_BACKEND_READS
    # ]
    @abc.abstractmethod
    def extract(
        self,
        source: Any,
        file_format: str,
        source_locale: str,
        target_locale: str | None,
        options: Any = None,
        **projection: Any,
    ) -> Any: ...

    @abc.abstractmethod
    def stream(
        self,
        source: Any,
        file_format: str,
        source_locale: str,
        target_locale: str | None,
        options: Any = None,
        progress: bool = False,
        **projection: Any,
    ) -> Any: ...

    @abc.abstractmethod
    def extract_async(
        self,
        source: Any,
        file_format: str,
        source_locale: str,
        target_locale: str | None,
        options: Any = None,
        **projection: Any,
    ) -> Any: ...

    @abc.abstractmethod
    def import_document(
        self,
        source: Any,
        file_format: str,
        source_locale: str,
        target_locale: str | None,
        options: Any = None,
        progress: bool = True,
        **projection: Any,
    ) -> Any: ...

    # End of the functions made from the rows.


# Named, printed and pickled under the public path they have always had.
public_home("pavix.office.protocols", OfficeBackendProtocol)
