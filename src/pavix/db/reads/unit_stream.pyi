# Written from pavix/db/reads/unit_stream.py by scripts/generate_stubs.py.
# Do not edit.

from typing import Any

from pavix.data.structure import Data

__all__ = ["TranslationMemoryStream"]

class TranslationMemoryStream:
    def __init__(
        self,
        memory: Any,
        *,
        source_locale: str,
        target_locale: str,
        include_tags: bool,
        batch_size: int,
    ) -> None: ...
    def __aiter__(self) -> TranslationMemoryStream: ...
    async def __aenter__(self) -> TranslationMemoryStream: ...
    async def __aexit__(self, exc_type: Any, exc_value: Any, traceback: Any) -> None: ...
    async def __anext__(self) -> tuple[str, Data]: ...
    async def aclose(self) -> None: ...
