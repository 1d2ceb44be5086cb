"""A type checker reading the installed stubs sees the records' fields, types and defaults."""

import pytest

api = pytest.importorskip("mypy.api")

SNIPPET = """\
from pavix.data.structure import Data, Meta, TargetData
from pavix.messages import SelectNode
from pavix.types.content import NativeCode, TagSyntax
unit = Data("x")
reveal_type(unit.target)
reveal_type(unit.meta.usage_count)
reveal_type(unit.status)
reveal_type(TargetData().plural)
reveal_type(NativeCode(TagSyntax.HTML, "b").attributes)
reveal_type(SelectNode.__match_args__)
Data(1)
Data("x", meta=None)
unit.sources
"""

EXPECTED = [
    'note: Revealed type is "str | None"',
    'note: Revealed type is "int | None"',
    'note: Revealed type is "pavix.data.structure.TranslationStatus"',
    'note: Revealed type is "pavix.data.structure.Plural | None"',
    'note: Revealed type is "tuple[Any, ...]"',
    "note: Revealed type is \"tuple[Literal['name']?, Literal['kind']?, Literal['offset']?, "
    "Literal['options']?]\"",
    'error: Argument 1 to "Data" has incompatible type "int"; expected "str"  [arg-type]',
    'error: Argument "meta" to "Data" has incompatible type "None"; expected "Meta"  [arg-type]',
    'error: "Data" has no attribute "sources"; maybe "source"?  [attr-defined]',
]


def test_type_checker_sees_record_fields(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)  # away from the source tree: the installed stubs are read
    (tmp_path / "snippet.py").write_text(SNIPPET)
    out, _, _ = api.run(["--no-incremental", "--no-error-summary", "snippet.py"])
    reported = [line.split(": ", 1)[1] for line in out.splitlines()]
    assert reported == EXPECTED
