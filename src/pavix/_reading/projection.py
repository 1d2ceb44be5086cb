"""Projection of extracted units into the form the caller asked for.

Readers hand out units with plain texts and their inline codes held apart in ``Tags``. The
projection turns the placeholders of format strings into inline codes (the placeholder
engine) and, when asked, renders the inline codes into the texts as markup of one
``TagSyntax``. Every reader's ``extract`` ends here. The work per unit runs in the core
extension; these functions check their arguments and make one native call.
"""

from __future__ import annotations

import itertools
from collections.abc import Iterable, Iterator, Sequence

from pavix._types.content import TagSyntax, UnsupportedTagPolicy
from pavix.data.structure import Data
from pavix.pavixcore import parsers as _engine
from pavix.pavixcore import records as _records
from pavix.placeholders import PlaceholderSyntax

__all__ = ["ExtractItem", "ProjectionOptions", "project_data", "project_items"]

ExtractItem = tuple[str, Data]
# One item of the TMX batch imports: consecutive units in document order.
TmxBatch = list[ExtractItem]

PlaceholderSyntaxes = Sequence[PlaceholderSyntax | str] | None

# Pairs projected at once by _project_in_batches.
_BATCH_PAIRS = 1024


# The projection switches of one call as one frozen value, passed from the public call down
# to the native projection (internal).
ProjectionOptions = _records.build(__name__, globals(), "ProjectionOptions")
# The projection of a call that names no projection option: the public functions' defaults.
DEFAULT_PROJECTION = ProjectionOptions(
    include_tags=False,
    tag_syntax=TagSyntax.NATIVE,
    unsupported_tags=UnsupportedTagPolicy.ERROR,
    runtime_placeholders=True,
    inline_placeholders=True,
    placeholder_syntaxes=None,
)


def _projection_options(
    include_tags: bool,
    tag_syntax: TagSyntax,
    unsupported_tags: UnsupportedTagPolicy,
    runtime_placeholders: bool,
    inline_placeholders: bool,
    placeholder_syntaxes: PlaceholderSyntaxes,
) -> ProjectionOptions:
    """The caller's projection keywords, checked before anything is read, as one record.

    The switches must be booleans, ``tag_syntax`` and ``unsupported_tags`` members of their
    enumerations (a text such as "html" is refused); a TypeError names what was expected.
    ``placeholder_syntaxes`` is the placeholder engine's to judge, at the first unit.
    """
    _engine.check_extraction_options(
        include_tags, tag_syntax, unsupported_tags, runtime_placeholders, inline_placeholders
    )
    return ProjectionOptions(
        include_tags=include_tags,
        tag_syntax=tag_syntax,
        unsupported_tags=unsupported_tags,
        runtime_placeholders=runtime_placeholders,
        inline_placeholders=inline_placeholders,
        placeholder_syntaxes=placeholder_syntaxes,
    )


TYPE_CHECKING = False
if TYPE_CHECKING:
    from typing import Protocol

    class _Closable(Protocol):
        """What ``project_items`` looks for on its source: closed when the pass ends."""

        def close(self) -> None: ...


def project_items(
    items: Iterable[ExtractItem],
    *,
    include_tags: bool,
    tag_syntax: TagSyntax,
    native_syntax: TagSyntax,
    unsupported_tags: UnsupportedTagPolicy,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> Iterator[ExtractItem]:
    """A lazy iterator of the pairs of ``items`` with their units projected.

    Placeholders of the kinds switched on become inline codes; with ``include_tags`` the
    inline codes of units that have any are rendered into their texts as ``tag_syntax``
    markup (``native_syntax`` when it is "native"). With all three switches off the pairs
    are handed through untouched. Nothing is read before the first pair is asked for; once
    the pass has started, the source is closed (when it has ``close()``) at its end, on an
    error, or when this iterator is closed.
    """
    options = _checked_options(
        include_tags,
        tag_syntax,
        native_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    return _engine.project_items(items, options, native_syntax)


def project_data(
    data: Data,
    *,
    tag_syntax: TagSyntax,
    native_syntax: TagSyntax,
    unsupported_tags: UnsupportedTagPolicy,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> Data:
    """One unit projected and rendered as markup; the unit passed in is never altered."""
    options = _checked_options(
        True,
        tag_syntax,
        native_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    return _engine.project_data(data, options, native_syntax)


def _checked_options(
    include_tags, tag_syntax, native_syntax, unsupported_tags, runtime, inline, syntaxes
):
    # The keywords in the order the projection has always checked them.
    _engine.check_projection_keywords(
        include_tags, tag_syntax, native_syntax, unsupported_tags, runtime, inline
    )
    return ProjectionOptions(
        include_tags=include_tags,
        tag_syntax=tag_syntax,
        unsupported_tags=unsupported_tags,
        runtime_placeholders=runtime,
        inline_placeholders=inline,
        placeholder_syntaxes=syntaxes,
    )


def _rendering_only(options: ProjectionOptions) -> ProjectionOptions:
    """The tag rendering of ``options`` alone, for units whose placeholders the reader has
    projected already."""
    return ProjectionOptions(
        include_tags=options.include_tags,
        tag_syntax=options.tag_syntax,
        unsupported_tags=options.unsupported_tags,
        runtime_placeholders=False,
        inline_placeholders=False,
        placeholder_syntaxes=None,
    )


def _project_items_with(
    items: Iterable[ExtractItem],
    options: ProjectionOptions,
    native_syntax: TagSyntax,
    source: str | None = None,
) -> Iterator[ExtractItem]:
    """``project_items`` with the switches of ``options``; ``source`` is the file named, with
    the unit, beside a unit's projection error (None: no note)."""
    return _engine.project_items(items, options, native_syntax, source)


def _project_batch(
    items: list[ExtractItem],
    options: ProjectionOptions,
    native_syntax: TagSyntax,
    source: str | None = None,
) -> list[ExtractItem]:
    """The pairs of ``items`` as ``project_items`` hands them out, as a new list.

    The placeholder engine runs once for the whole list without the interpreter lock, so
    batches projected on several threads run side by side. An error is the one
    ``project_items`` raises for the same pairs, with the same note naming ``source``.
    """
    return _engine.project_batch(items, options, native_syntax, source)


def _project_in_batches(
    items: Iterator[ExtractItem], options: ProjectionOptions, native_syntax: TagSyntax
) -> Iterator[ExtractItem]:
    """The pairs of ``items`` projected by ``_project_batch`` a batch at a time.

    For sources that may be read ahead (a map's items): a batch is taken before any of its
    pairs is handed out, and only one batch is held at a time.
    """
    while batch := list(itertools.islice(items, _BATCH_PAIRS)):
        yield from _project_batch(batch, options, native_syntax)


def _project_placeholders(
    data: Data,
    *,
    runtime_placeholders: bool,
    inline_placeholders: bool,
    placeholder_syntaxes: PlaceholderSyntaxes,
) -> Data:
    return _engine.project_placeholders(
        data, runtime_placeholders, inline_placeholders, placeholder_syntaxes
    )


def _project_data_in_place(
    projected: Data,
    *,
    tag_syntax: TagSyntax,
    native_syntax: TagSyntax,
    unsupported_tags: UnsupportedTagPolicy,
) -> Data:
    return _engine.project_data_in_place(projected, tag_syntax, native_syntax, unsupported_tags)


def _has_target_tags(data: Data) -> bool:
    return _engine.has_target_tags(data)
