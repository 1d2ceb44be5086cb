"""The refusal of an output that is the very file a writer reads from: the atomic rename
would put the new file in the place of the original or source, which is then lost. And of an
output that is a file the document was read from while the call names another file as the
original: the arguments given in each other's places (a regeneration takes the original
first, a writer the output first) would replace the user's own file with a copy of another."""

from __future__ import annotations

import os
from typing import Any

from pavix._public_home import public_home
from pavix._reporting.table import ErrorCode, error_text, make_error
from pavix.pavixcore import records as _records

__all__ = [
    "refuse_export_over_read_file",
    "refuse_output_over_original",
    "refuse_output_over_read_file",
    "refuse_output_over_source",
    "refuse_regeneration_over_read_file",
    "refuse_suffix_output_over_read_file",
]

# The regenerations that may write over their original: JSON i18n reads its original in
# passes that all end before its output replaces it, and its callers rely on that.
_REPLACE_THEIR_ORIGINAL = frozenset({"regen_json_i18n", "regenerate_json_i18n"})


def _path_text(value: Any) -> str | None:
    """``value`` as a path text, or None when it is no path (bytes or a stream of a source)."""
    if isinstance(value, str):
        return value
    if isinstance(value, os.PathLike):
        path = os.fspath(value)
        return path if isinstance(path, str) else os.fsdecode(path)
    return None


def _same_file(first: str, second: str) -> bool:
    """Same device and inode (a hard link or a symbolic link included) when both exist,
    else the same resolved path."""
    try:
        one, other = os.stat(first), os.stat(second)
    except OSError:
        return os.path.realpath(first) == os.path.realpath(second)
    return (one.st_dev, one.st_ino) == (other.st_dev, other.st_ino)


def refuse_output_over_source(
    call: str, output: Any, output_name: str, source: Any, source_name: str
) -> None:
    """Raises ``ValueError`` naming ``call``, both arguments and the file when ``output`` is
    the file ``source``; does nothing when either is not a path."""
    output_path, source_path = _path_text(output), _path_text(source)
    if output_path is None or source_path is None:
        return
    if _same_file(output_path, source_path):
        raise make_error(
            ErrorCode.same_file_as_writing_there_would,
            call,
            output_name,
            output_path,
            source_name,
            source_path,
        )


def refuse_output_over_original(entry: str, *, original_filepath: Any, output_path: Any) -> None:
    """Refuses, before anything is read or written, an output that is the original itself
    (``entry`` names the regeneration): the finished copy would replace the only file it was
    made from."""
    if entry in _REPLACE_THEIR_ORIGINAL:
        return
    refuse_output_over_source(
        entry, output_path, "output_path", original_filepath, "original_filepath"
    )


def refuse_output_over_read_file(
    document: Any,
    parameters: tuple[str, ...],
    *,
    output: tuple[str, Any],
    original: tuple[str, Any],
) -> None:
    """Raises ``ValueError`` when the output (its parameter's name and value) is a file
    ``document`` was read from while the original names another file; the message names the
    call (as its check named it), its ``parameters`` in order, both paths and which of the
    two the call takes first. Nothing is refused for an output that does not exist yet, for an
    original that is the output itself (refused as such, or rewritten in place) or that is no
    path, and for a document read from no file."""
    (output_name, output_value), (original_name, original_value) = output, original
    output_path, original_path = _path_text(output_value), _path_text(original_value)
    # The files it was read from, as pavix.data._read_from noted them (read here directly:
    # every regeneration passes this check).
    read = _records.note(document)
    if not read or output_path is None or original_path is None:
        return
    if not os.path.lexists(output_path) or _same_file(output_path, original_path):
        return
    if not any(_same_file(output_path, path) for path in read):
        return
    from pavix.pavixcore.api import checked_as  # lazy: a refusal is rare

    call = checked_as()
    if call.startswith("document."):  # a document's method: the document is the one it is read from
        parameters = tuple(name for name in parameters if name != "document")
    if original_name not in parameters:
        order = error_text(ErrorCode.original_named_by_document, original_name)
    elif parameters.index(original_name) < parameters.index(output_name):
        order = error_text(ErrorCode.original_before_output)
    else:
        order = error_text(ErrorCode.output_before_original)
    raise make_error(
        ErrorCode.output_is_file_read_from,
        call,
        ", ".join(parameters),
        output_name,
        output_path,
        original_name,
        original_path,
        order,
    )


def refuse_regeneration_over_read_file(
    document: Any, original_filepath: Any, output_path: Any
) -> None:
    """``refuse_output_over_read_file`` for a regeneration, which takes the original first."""
    refuse_output_over_read_file(
        document,
        ("document", "original_filepath", "output_path"),
        output=("output_path", output_path),
        original=("original_filepath", original_filepath),
    )


def refuse_export_over_read_file(
    document: Any, filepath: Any, source_name: str, source: Any, *, office: bool = False
) -> None:
    """``refuse_output_over_read_file`` for a writer that takes the output first and its
    original (``source_name``) after it; an Office writer given none takes the one the
    document names as its source file."""
    parameters = ("document", "filepath", source_name)
    if office and not source:
        source_name, source = (
            _extension_named("source_file"),
            document.extensions.get("source_file"),
        )
    refuse_output_over_read_file(
        document, parameters, output=("filepath", filepath), original=(source_name, source)
    )


def refuse_suffix_output_over_read_file(
    document: Any, filepath: Any, extension: str, source: Any
) -> None:
    """``refuse_output_over_read_file`` for ``Pavix.output``, whose original is the source
    the document names: ``source``, read from its extension "source_file", else from
    ``extension``."""
    named = "source_file" if document.extensions.get("source_file") else extension
    refuse_output_over_read_file(
        document,
        ("filepath",),
        output=("filepath", filepath),
        original=(_extension_named(named), source),
    )


def _extension_named(key: str) -> str:
    # How a refusal names an original the call takes from the document, not an argument.
    return f"document.extensions[{key!r}]"


public_home(
    "pavix.io.output_guard",
    refuse_export_over_read_file,
    refuse_output_over_original,
    refuse_output_over_read_file,
    refuse_output_over_source,
    refuse_regeneration_over_read_file,
    refuse_suffix_output_over_read_file,
)
