"""What every import function shares: module-wide defaults, the projection keywords and the
console progress bar of the eager imports."""

from __future__ import annotations

from typing import Any, Protocol

from pavix.data.structure import Data
from pavix.parsers.projection import PlaceholderSyntaxes
from pavix.pavixcore import parsers as _parsers_engine
from pavix.pavixcore import records as _records
from pavix.types.content import TagSyntax, UnsupportedTagPolicy

__all__ = [
    "TmxBatch",
    "_NATIVE_PO_BATCH_SIZE",
]

# Units asked of the native PO reader per read when the PO import shows a progress bar.
_NATIVE_PO_BATCH_SIZE = 2048

TmxBatch = list[tuple[str, Data]]

# The unit name every progress bar counts in.
_PROGRESS_UNIT = "units"


class _Closable(Protocol):
    def close(self) -> None: ...


class _ProgressBar(Protocol):
    def update(self, n: int) -> Any: ...

    def close(self) -> None: ...


def _progress_bar(desc: str) -> _ProgressBar:
    """A console progress bar on standard error, counting units with no known total.

    Native code advances it a batch at a time and by the exact remainder at the end, so
    showing it costs nothing per unit.
    """
    from tqdm import tqdm  # loaded when the first bar is shown

    return tqdm(desc=desc, unit=_PROGRESS_UNIT)


def _projection_keywords(
    include_tags: bool,
    tag_syntax: TagSyntax,
    unsupported_tags: UnsupportedTagPolicy,
    runtime_placeholders: bool,
    inline_placeholders: bool,
    placeholder_syntaxes: PlaceholderSyntaxes,
) -> dict[str, Any]:
    """The caller's projection keywords, checked before anything is read, as one mapping.

    The two switches and ``include_tags`` must be booleans, ``tag_syntax`` and
    ``unsupported_tags`` members of their enumerations (a text such as "html" is refused);
    a TypeError names what was expected. ``placeholder_syntaxes`` is checked by the
    projection itself.
    """
    _parsers_engine.check_extraction_options(
        include_tags, tag_syntax, unsupported_tags, runtime_placeholders, inline_placeholders
    )
    return {
        "include_tags": include_tags,
        "tag_syntax": tag_syntax,
        "unsupported_tags": unsupported_tags,
        "runtime_placeholders": runtime_placeholders,
        "inline_placeholders": inline_placeholders,
        "placeholder_syntaxes": placeholder_syntaxes,
    }


def _expect_progress(progress: bool) -> None:
    _records.expect(progress, bool, "bool")


def _expect_path(filepath: str) -> None:
    _records.expect(filepath, str, "str")
