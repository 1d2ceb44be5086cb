# Written from pavix/_formats/_shared/office/protocols.py by scripts/generate_stubs.py.
# Do not edit.

from abc import ABC, abstractmethod
from typing import Any, TypeAlias

from pavix.data.structure import Data

__all__ = ["ExtractItem", "OfficeBackendProtocol"]

ExtractItem: TypeAlias = tuple[str, Data]

class OfficeBackendProtocol(ABC):
    @abstractmethod
    def extract(
        self,
        source: Any,
        file_format: str,
        source_locale: str,
        target_locale: str | None,
        options: Any = None,
        **projection: Any,
    ) -> Any: ...
    @abstractmethod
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
    @abstractmethod
    def extract_async(
        self,
        source: Any,
        file_format: str,
        source_locale: str,
        target_locale: str | None,
        options: Any = None,
        **projection: Any,
    ) -> Any: ...
    @abstractmethod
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
