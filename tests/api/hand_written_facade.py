"""The facade's readers as they were written by hand, bodies left out; their annotations are
evaluated, as the facade's module evaluates its own."""

import os
from collections.abc import Sequence

from pavix.types import TagSyntax, UnsupportedTagPolicy


class Pavix:
    @classmethod
    def parse(
        cls,
        filepath: str | os.PathLike[str],
        *,
        include_tags: bool = False,
        tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
        unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
        runtime_placeholders: bool = True,
        inline_placeholders: bool = True,
        placeholder_syntaxes: Sequence[str] | None = None,
    ) -> "Pavix":
        """Reads ``filepath`` in its detected format into a new facade."""
        ...

    @classmethod
    def parse_bytes(
        cls,
        data: bytes,
        *,
        include_tags: bool = False,
        tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
        unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
        runtime_placeholders: bool = True,
        inline_placeholders: bool = True,
        placeholder_syntaxes: Sequence[str] | None = None,
    ) -> "Pavix":
        """Reads a byte buffer in its detected format into a new facade.

        The buffer is stored in an unnamed temporary file (gone when the call ends, or the
        process) and read by the reader of the detected format, so a buffer is never
        re-detected by a file name. The document keeps no reference to that file: a path that
        opened it would open another file later.
        """
        ...
