"""Small builders for inline-content tests."""

import pytest

from pavix.types.content import InlineCode, InlineCodeKind, InlineSemantic, NativeCode, TagSyntax


@pytest.fixture
def code():
    """An InlineCode with the fields a test does not care about filled in."""

    def build(
        id="c1",
        kind=InlineCodeKind.STANDALONE,
        semantic=InlineSemantic.GENERIC,
        *,
        pair_id=None,
        syntax=TagSyntax.HTML,
        name="x",
        attributes=(),
        payload=None,
        equivalent_text=None,
    ):
        native = NativeCode(syntax, name, None, tuple(attributes), payload, equivalent_text)
        return InlineCode(id, kind, semantic, pair_id, None, 0, 0, native)

    return build
