# Written from pavix/_formats/jsonl/writer.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._types.content import TagSyntax, UnsupportedTagPolicy
from pavix.compat import StrEnum

__all__ = ["DEFAULT_JSON_CONTEXT", "PavixJsonContext", "write_pavix_json_stream"]

DEFAULT_JSON_CONTEXT: tuple[PavixJsonContext, ...]

class PavixJsonContext(StrEnum):
    SOURCE = "source"
    TARGET = "target"
    PLURAL = "plural"
    TAGS = "tags"
    META = "meta"
    STATUS = "status"
    COMMENTS = "comments"
    PREVIOUS_CONTEXT = "previous_context"
    NEXT_CONTEXT = "next_context"
    EXTENSIONS = "extensions"

def write_pavix_json_stream(
    filepath,
    output,
    context=None,
    *,
    source_language=None,
    target_language=None,
    include_tags=False,
    tag_syntax=TagSyntax.NATIVE,
    unsupported_tags=UnsupportedTagPolicy.ERROR,
    runtime_placeholders=True,
    inline_placeholders=True,
    placeholder_syntaxes=None,
): ...
