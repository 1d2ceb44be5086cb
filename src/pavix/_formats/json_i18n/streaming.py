"""The string leaves and locale roots of JSON i18n files, read in one forward pass.

A leaf is a JSON string that is the value of an object member whose enclosing values, up to
the walked object, are all objects; its key path is the tuple of decoded member names down
to it. Arrays, numbers and literals are skipped whole. The document is never built in
memory: the walk runs natively over the incremental JSON reader, and the iterators open
their file at the first request and close it on every way out.
"""

from __future__ import annotations

from collections.abc import Iterator, Mapping

from pavix._public_home import public_home
from pavix.pavixcore import json_i18n as _native
from pavix.pavixcore import records as _records

__all__ = ["LocaleRoot", "inspect_locale_roots", "iter_selected_root_leaves", "iter_string_leaves"]

# The deepest object level walked is one less: the walked root is level 0.
_MAX_JSON_DEPTH = _native.MAX_JSON_DEPTH

LocaleRoot = _records.build(
    "pavix.parsers.json_i18n.streaming",
    globals(),
    "LocaleRoot",
    {
        "__doc__": "A top-level member of a multilingual file that holds one locale's strings: "
        "the member name's canonical `locale`, the `member_name` as decoded, and its "
        "`occurrence` among the top-level members of that exact name (1-based)."
    },
)

Leaf = tuple[tuple[str, ...], str]
SelectedLeaf = tuple[str, tuple[str, ...], str]


def iter_string_leaves(filepath: str) -> Iterator[Leaf]:
    """Lazily, every (key path, text) of the file, in document order."""
    return _native.iter_string_leaves(filepath)


def inspect_locale_roots(filepath: str) -> tuple[LocaleRoot, ...]:
    """The locale roots of the file, one per locale, after checking the whole file."""
    return _native.inspect_locale_roots(filepath)


def iter_selected_root_leaves(
    filepath: str, selections: Mapping[tuple[str, int], str | None]
) -> Iterator[SelectedLeaf]:
    """Lazily, (selection, key path, text) for the leaves of the selected top-level members.

    ``selections`` maps (member name, occurrence) to the text handed out with that member's
    leaves; all selected members are read in one pass.
    """
    return _native.iter_selected_root_leaves(filepath, selections)


def _iter_object(reader, path: tuple[str, ...], depth: int) -> Iterator[Leaf]:
    """The leaves of the object at the position of ``reader``, each path after ``path``."""
    return _native.iter_object(reader, path, depth)


def _expect_object_root(reader) -> None:
    """Raises TypeError unless the input at ``reader`` starts with an object."""
    _native.expect_object_root(reader)


# Named, printed and pickled under the public path they have always had.
public_home(
    "pavix.parsers.json_i18n.streaming",
    inspect_locale_roots,
    iter_selected_root_leaves,
    iter_string_leaves,
)
